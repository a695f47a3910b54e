// The perform routine for selection by a control signal, with step mode.
#include <algorithm>
#include <cstring>

#include "lanepick/audio/audio.h"
#include "lanepick/audio/run_search.h"

namespace {

// Step mode: the input reached at a sample of control value v, from the one
// reached before (0: off) and the control value before. 0 turns it off; the
// same value keeps it, or reaches input 1 from off or from past the
// selectable inputs; any other value steps one input on, to input 1 past the
// selectable ones. Inlined, as it runs at every sample of step mode.
[[gnu::always_inline]] inline int32_t step(int32_t step_count, int32_t v, int32_t control, int32_t selectable)
{
    if (v == 0) return 0;
    if (v == control) return step_count == 0 || step_count > selectable ? 1 : step_count;
    const auto next = static_cast<int32_t>(static_cast<uint32_t>(step_count) + 1u);
    return next <= 0 || next > selectable ? 1 : next;
}

// Runs on the audio thread: allocates nothing, locks nothing, calls no host
// function. The integer part of control vector 0 selects at every sample,
// directly or, in step mode, by stepping one input on at every change; each
// change starts a crossfade here. Selection messages have no say while the
// signal drives, so the changes handed over are only taken into
// audio_selected, to be heard once DSP is set up without the signal.
//
// Only inputs that were delivered and have a slot can be selected: a step
// that would go past them starts again at input 1, and with none of them the
// output is silence.
//
// The vector goes in runs: from a sample, how far the control keeps
// selecting the same input; the run is mixed while slots ramp, and copied
// once none does. Float samples are compared and mixed as the doubles they
// equal; inputs that no slot mixes and that are not selected are not read.
template <typename Sample>
void perform_signal(lanepick_object *x, Sample **ins, int32_t input_count, Sample **outs, int32_t frames)
{
    if (!lanepick_handover_empty(&x->handover)) lanepick_take_pending(x, false);
    if (frames <= 0) return;

    const int32_t offset = x->input_offset;
    const int32_t selectable = std::max(0, std::min(input_count - offset, x->num_inputs));
    const bool stepping = lanepick_stepmode(x) != 0;
    const Sample *const signal = ins[0];
    const Sample *const *const inputs = ins + offset;
    Sample *const out = outs[0];
    int32_t lane = x->last_lane;
    int32_t control = x->last_control;
    int32_t step_count = x->step_count;
    int32_t length = -1; // the crossfade length, read at the first change

    int32_t i = 0;
    while (i < frames) {
        const int32_t v = lanepick_to_int32(signal[i]);
        int32_t s;
        if (!stepping) {
            s = v > 0 ? std::min(v, selectable) : 0;
            control = s;
        } else {
            step_count = step(step_count, v, control, selectable);
            s = step_count <= selectable ? step_count : 0;
            control = v;
        }
        if (s - 1 != lane) {
            if (length < 0) length = lanepick_ramp_length(x->samples_per_ms, lanepick_ramptime(x));
            lanepick_start_crossfade(x, lane + 1, s, length);
        }
        lane = s - 1;

        const int32_t end = run_end(signal, i, frames, stepping ? same_value(v) : same_selection(s, selectable));
        if (x->ramping_count != 0)
            i += lanepick_mix_run(x, inputs, selectable, i, end - i, lanepick_equal_power_curve(x), out + i);
        if (i == end) continue;
        if (s == 0)
            std::fill(out + i, out + end, Sample{0});
        else if (inputs[s - 1] != out) // distinct vectors never overlap
            std::memcpy(out + i, inputs[s - 1] + i, static_cast<size_t>(end - i) * sizeof(Sample));
        i = end;
    }

    x->last_lane = lane;
    x->last_control = control;
    x->step_count = step_count;
}

} // namespace

void lanepick_perform_signal(lanepick_object *x, quor_dsp_chain *, double **ins, int32_t input_count, double **outs,
                             int32_t, int32_t frames, int32_t, void *)
{
    perform_signal(x, ins, input_count, outs, frames);
}

void lanepick_perform_signal64(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                               int32_t output_count, int32_t frames, int32_t flags, void *user)
{
    lanepick_perform_signal(static_cast<lanepick_object *>(x), chain, ins, input_count, outs, output_count, frames,
                            flags, user);
}

void lanepick_perform_signal32(void *x, quor_dsp_chain *, float **ins, int32_t input_count, float **outs, int32_t,
                               int32_t frames, int32_t, void *)
{
    perform_signal(static_cast<lanepick_object *>(x), ins, input_count, outs, frames);
}
