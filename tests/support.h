// Shared fixtures: the module's class registered once on the stand-in host,
// boxes that clean up after themselves, and renders through a DSP chain.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "standin/standin.h"

namespace lanepick_test {

inline void register_class()
{
    static bool registered = [] {
        ext_main(nullptr);
        return true;
    }();
    (void)registered;
}

struct BoxDeleter {
    void operator()(lanepick_object *x) const { standin::box_free(x); }
};
using Box = std::unique_ptr<lanepick_object, BoxDeleter>;

inline Box make_box(const std::string &text)
{
    register_class();
    return Box(static_cast<lanepick_object *>(standin::box_new(text)));
}

inline bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The value of input k (1-based) at frame t of a render.
using Signal = std::function<double(int k, long t)>;

inline double constant_inputs(int k, long)
{
    return 1.0 / k;
}

// A test fixture with DSP running and the notification record cleared.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_class();
        standin::set_dsp_state(true);
        standin::clear_notifications();
        standin::fail_allocations(0, 0);
    }
    void TearDown() override
    {
        standin::set_dsp_state(false);
        standin::fail_allocations(0, 0);
    }
};

// A box in a chain with one vector per input, fed by a signal each vector.
struct Rig {
    lanepick_object *x;
    standin::DspChain chain;
    int inputs;
    Signal signal;
    long t = 0;

    Rig(lanepick_object *box, int connected_inputs, double rate, int max_frames, Signal s = constant_inputs,
        int control_channels = 0)
        : x(box), inputs(connected_inputs), signal(std::move(s))
    {
        std::vector<int> inlets(1 + connected_inputs, 1);
        inlets[0] = control_channels;
        if (box->is_multichannel) inlets = {control_channels, connected_inputs};
        chain.add(box, inlets);
        chain.build(rate, max_frames);
    }

    // Runs one vector of frames and returns its output.
    std::vector<double> tick(int frames)
    {
        int offset = chain.input_count(x) - inputs;
        for (int k = 1; k <= inputs; ++k)
            for (int i = 0; i < frames; ++i) chain.input(x, offset + k - 1)[i] = signal(k, t + i);
        chain.tick(frames);
        t += frames;
        return std::vector<double>(chain.output(x), chain.output(x) + frames);
    }
};

} // namespace lanepick_test
