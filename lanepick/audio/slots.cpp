// The ramp slots: starting the two ramps of a change, the list of the
// ramping slots that every start keeps, and a resized block of slots.
#include <algorithm>

#include "lanepick/audio/audio.h"

namespace {

// Keeps slot k on the ramping list exactly while it ramps.
void list_slot(lanepick_object *x, int32_t k, bool was_ramping)
{
    const bool ramping = x->ramps[k].steps_left != 0;
    if (ramping == was_ramping) return;
    int32_t *const list = x->ramping;
    int32_t *const end = list + x->ramping_count;
    // The list is short while a control signal changes often: plain loops
    // beat a search and a library move.
    int32_t *at = end;
    if (ramping) {
        for (; at != list && at[-1] > k; --at) *at = at[-1];
        *at = k;
        ++x->ramping_count;
    } else {
        at = list;
        while (*at != k) ++at;
        for (; at + 1 != end; ++at) *at = at[1];
        --x->ramping_count;
    }
}

// Points the list into the block of slot_count slots, after them, and lists
// every ramping one.
void list_ramping(lanepick_object *x, int32_t slot_count)
{
    x->ramping = reinterpret_cast<int32_t *>(x->ramps + slot_count);
    int32_t listed = 0;
    for (int32_t k = 0; k < slot_count; ++k)
        if (x->ramps[k].steps_left != 0) x->ramping[listed++] = k;
    x->ramping_count = listed;
}

} // namespace

void lanepick_start_crossfade(lanepick_object *x, int32_t old_selection, int32_t new_selection, int32_t length)
{
    if (old_selection == new_selection) return;
    if (old_selection > 0 && old_selection <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[old_selection - 1];
        const bool was_ramping = slot.steps_left != 0;
        if (!was_ramping) slot.gain = 1.0;
        slot.steps_left = length;
        slot.increment = (-1.0 / length) * slot.gain;
        list_slot(x, old_selection - 1, was_ramping);
    }
    if (new_selection > 0 && new_selection <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[new_selection - 1];
        const bool was_ramping = slot.steps_left != 0;
        if (!was_ramping) slot.gain = 0.0;
        slot.steps_left = length;
        slot.increment = (1.0 - slot.gain) / length;
        list_slot(x, new_selection - 1, was_ramping);
    }
}

void lanepick_list_ramping(lanepick_object *x)
{
    list_ramping(x, x->num_inputs);
}

void lanepick_resize_slots(lanepick_object *x, lanepick_ramp *ramps, int32_t slot_count)
{
    // The old list of ramping slots lay where the added slots begin.
    if (slot_count > x->num_inputs) std::fill(ramps + x->num_inputs, ramps + slot_count, lanepick_ramp{});
    x->ramps = ramps;
    list_ramping(x, slot_count);
    if (x->audio_selected > slot_count) x->audio_selected = slot_count;
    // The signal routine's last input is gone, and silent with it.
    if (x->last_lane >= slot_count) x->last_lane = -1;
}
