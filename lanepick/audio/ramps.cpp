// Crossfade ramps: starting the two ramps of a change, and mixing one sample.
#include "lanepick/audio/audio.h"

void lanepick_start_crossfade(lanepick_object *x, int32_t old_selection, int32_t new_selection, int32_t length)
{
    if (old_selection == new_selection) return;
    const double n = length;
    if (old_selection > 0 && old_selection <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[old_selection - 1];
        if (slot.steps_left == 0) slot.gain = 1.0;
        slot.steps_left = length;
        slot.increment = (-1.0 / n) * slot.gain;
    }
    if (new_selection > 0 && new_selection <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[new_selection - 1];
        if (slot.steps_left == 0) slot.gain = 0.0;
        slot.steps_left = length;
        slot.increment = (1.0 - slot.gain) / n;
    }
}

bool lanepick_mix_ramps(lanepick_object *x, double **ins, int32_t count, int32_t i, double *out)
{
    int32_t delivered = count - x->input_offset;
    if (delivered > x->num_inputs) delivered = x->num_inputs;
    if (delivered <= 0) return false;
    double sum = 0.0;
    bool ramping = false;
    for (int32_t k = 0; k < delivered; ++k) {
        lanepick_ramp &slot = x->ramps[k];
        if (slot.steps_left == 0) continue;
        sum += slot.gain * ins[x->input_offset + k][i];
        --slot.steps_left;
        slot.gain += slot.increment;
        ramping = true;
    }
    if (ramping) *out = sum;
    return ramping;
}
