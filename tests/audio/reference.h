// The perform routines as the plain per-sample rule, for checking the fast
// ones: every selectable slot is visited at every sample, each output sample
// is written as soon as it is known, and crossfades start by the rule written
// out here again. Slow on purpose; tests only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lanepick/audio/audio.h"

namespace lanepick_reference {

inline void start(lanepick_object *x, int32_t from, int32_t to, int32_t length)
{
    if (from == to) return;
    if (from > 0 && from <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[from - 1];
        if (slot.steps_left == 0) slot.gain = 1.0;
        slot.steps_left = length;
        slot.increment = (-1.0 / length) * slot.gain;
    }
    if (to > 0 && to <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[to - 1];
        if (slot.steps_left == 0) slot.gain = 0.0;
        slot.steps_left = length;
        slot.increment = (1.0 - slot.gain) / length;
    }
}

// A slot's weight: its gain, or with the equal-power curve (any curve of 1
// or more) sin(a) of the gain held to 0..1, where tan(a / 2) = t =
// c g / (1 - (1 - c) g), c = sqrt(1/2): 2t / (1 + t^2), with t's numerator
// and denominator kept apart.
inline double weight(const lanepick_object *x, double gain)
{
    if (x->curve < 1) return gain;
    const double g = std::isnan(gain) || gain < 0.0 ? 0.0 : gain > 1.0 ? 1.0 : gain;
    const double c = 0.70710678118654757;
    const double top = c * g, bottom = 1.0 - (1.0 - c) * g;
    return (top * bottom + top * bottom) / (top * top + bottom * bottom);
}

// One sample of every ramping slot among the delivered ones that have a slot.
inline bool mix(lanepick_object *x, double **ins, int32_t input_count, int32_t i, double *out)
{
    const int32_t selectable = std::min(input_count - x->input_offset, x->num_inputs);
    double sum = 0.0;
    bool ramping = false;
    for (int32_t k = 0; k < selectable; ++k) {
        lanepick_ramp &slot = x->ramps[k];
        if (slot.steps_left == 0) continue;
        sum += weight(x, slot.gain) * ins[x->input_offset + k][i];
        slot.gain += slot.increment;
        --slot.steps_left;
        ramping = true;
    }
    if (ramping) *out = sum;
    return ramping;
}

inline void take_pending(lanepick_object *x, bool crossfades)
{
    lanepick_command command;
    for (uint32_t taken = 0; taken < LANEPICK_RING_SIZE + 1 && lanepick_handover_pop(&x->handover, &command); ++taken) {
        if (crossfades && command.length != LANEPICK_NO_CROSSFADE)
            start(x, x->audio_selected, command.selection, command.length);
        x->audio_selected = command.selection;
    }
}

inline void perform_control(lanepick_object *x, double **ins, int32_t input_count, double *out, int32_t frames)
{
    if (frames <= 0) return;
    take_pending(x, true);
    const int32_t delivered = input_count - x->input_offset;
    const int32_t selected = x->audio_selected;
    for (int32_t i = 0; i < frames; ++i) {
        double mixed;
        if (mix(x, ins, input_count, i, &mixed))
            out[i] = mixed;
        else
            out[i] = selected >= 1 && selected <= delivered ? ins[x->input_offset + selected - 1][i] : 0.0;
    }
}

inline void perform_signal(lanepick_object *x, double **ins, int32_t input_count, double *out, int32_t frames)
{
    take_pending(x, false);
    if (frames <= 0) return;
    const int32_t selectable = std::max(0, std::min(input_count - x->input_offset, x->num_inputs));
    const int32_t length = lanepick_ramp_length(x->samples_per_ms, x->ramptime);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t v = lanepick_to_int32(ins[0][i]);
        int32_t s;
        if (x->stepmode == 0) {
            s = v > 0 ? std::min(v, selectable) : 0;
            x->last_control = s;
        } else {
            if (v == 0)
                x->step_count = 0;
            else if (v == x->last_control)
                x->step_count = x->step_count == 0 || x->step_count > selectable ? 1 : x->step_count;
            else {
                x->step_count = static_cast<int32_t>(static_cast<uint32_t>(x->step_count) + 1u);
                if (x->step_count <= 0 || x->step_count > selectable) x->step_count = 1;
            }
            s = x->step_count <= selectable ? x->step_count : 0;
            x->last_control = v;
        }
        if (s - 1 != x->last_lane) start(x, x->last_lane + 1, s, length);
        double mixed;
        if (mix(x, ins, input_count, i, &mixed))
            out[i] = mixed;
        else
            out[i] = s > 0 ? ins[x->input_offset + s - 1][i] : 0.0;
        x->last_lane = s - 1;
    }
}

} // namespace lanepick_reference
