// The variant's channel tracking, and the reference page name.
#include <cstring>

#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"

// A count below 1 counts as 1: an inlet with nothing connected still
// delivers one silent channel, and the instance keeps at least one input.
// When the slot array cannot be resized, the instance stays as it was.
quor_int lanepick_inputchanged(lanepick_object *x, int32_t index, int32_t count)
{
    if (!x->is_multichannel || index != 1) return 0;
    if (count < 1) count = 1;
    {
        lanepick_producer_guard guard(&x->handover);
        if (count == x->num_inputs) return 0;
        // No perform routine runs now: settle pending changes while their slots exist.
        lanepick_apply_pending(x);
        auto *ramps = static_cast<lanepick_ramp *>(sysmem_resizeptrclear(x->ramps, lanepick_slots_size(count)));
        if (ramps == nullptr) return 0;
        lanepick_resize_slots(x, ramps, count);
        x->num_inputs = count;
        if (x->selected > count) x->selected = count;
    }
    lanepick_notify(x);
    return 0;
}

void lanepick_refpagename(lanepick_object *x, char *name)
{
    static constexpr char page[] = "mcs.lanepick~";
    if (x->is_multichannel) std::memcpy(name, page, sizeof page);
}
