// An instance record built by hand, as the constructor leaves it, for suites
// that link the audio side alone, with no host.
#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "bits.h"
#include "lanepick/audio/audio.h"

namespace lanepick_test {

struct InstanceDeleter {
    void operator()(lanepick_object *x) const
    {
        std::free(x->ramps);
        delete x;
    }
};
using Instance = std::unique_ptr<lanepick_object, InstanceDeleter>;

// An instance of inputs idle slots with nothing selected.
inline Instance make_instance(int32_t inputs)
{
    Instance x(new lanepick_object{});
    lanepick_handover_init(&x->handover);
    x->num_inputs = inputs;
    x->ramps = static_cast<lanepick_ramp *>(std::calloc(1, static_cast<size_t>(lanepick_slots_size(inputs))));
    lanepick_list_ramping(x.get());
    return x;
}

} // namespace lanepick_test
