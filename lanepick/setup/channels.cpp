// The variant's channel tracking.
#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"
#include "lanepick/setup/setup.h"

// A channel count below 1 counts as 1: an inlet with nothing connected still
// delivers one silent channel, and the instance keeps at least one input.
// When the slot array cannot be resized, the instance stays as it was.
quor_int lanepick_inputchanged(lanepick_object *x, int32_t index, int32_t channel_count)
{
    if (!x->is_multichannel || index != 1) return 0;
    if (channel_count < 1) channel_count = 1;
    {
        lanepick_producer_guard guard(&x->handover);
        if (channel_count == x->num_inputs) return 0;
        // No perform routine runs now: settle pending changes while their slots exist.
        lanepick_take_pending(x, true);
        auto *ramps = static_cast<lanepick_ramp *>(sysmem_resizeptrclear(x->ramps, lanepick_slots_size(channel_count)));
        if (ramps == nullptr) return 0;
        lanepick_resize_slots(x, ramps, channel_count);
        x->num_inputs = channel_count;
        if (x->selected > channel_count) x->selected = channel_count;
    }
    lanepick_notify(x);
    return 0;
}
