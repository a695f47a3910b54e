// The perform routine for selection by a control signal, with step mode.
#include <algorithm>

#include "lanepick/audio/audio.h"

// Runs on the audio thread: allocates nothing, locks nothing, calls no host
// function. The integer part of control vector 0 selects at every sample,
// directly or, in step mode, by stepping one input on at every change; each
// change starts a crossfade here. Selection messages have no say while the
// signal drives, so their hand-over is only drained into audio_selected, to
// be heard once DSP is set up without the signal.
//
// Only inputs that were delivered and have a slot can be selected: a count
// that would point past them starts again at input 1, and with none of them
// the output is silence.
void lanepick_perform_signal(lanepick_object *x, quor_dsp_chain *, double **ins, int32_t input_count,
                             double **outs, int32_t, int32_t frames, int32_t, void *)
{
    lanepick_drain_pending(x);

    const int32_t offset = x->input_offset;
    const int32_t selectable = std::max(0, std::min(input_count - offset, x->num_inputs));
    const bool stepping = lanepick_stepmode(x) != 0;
    int32_t lane = x->last_lane;
    int32_t control = x->last_control;
    int32_t count = x->step_count;
    if (frames <= 0) return;

    const int32_t length = lanepick_ramp_length(x->samples_per_ms, lanepick_ramptime(x));
    const double *const signal = ins[0];
    double *const out = outs[0];

    for (int32_t i = 0; i < frames; ++i) {
        const int32_t v = lanepick_to_int32(signal[i]);
        int32_t s;
        if (!stepping) {
            s = v > 0 ? std::min(v, selectable) : 0;
            control = s;
        } else {
            if (v == 0) {
                count = 0;
            } else if (v == control) {
                if (count == 0 || count > selectable) count = 1;
            } else {
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
                if (count <= 0 || count > selectable) count = 1;
            }
            s = count <= selectable ? count : 0;
            control = v;
        }

        if (s - 1 != lane) lanepick_start_crossfade(x, lane + 1, s, length);
        double mixed;
        if (lanepick_mix_ramps(x, ins, input_count, i, &mixed))
            out[i] = mixed;
        else
            out[i] = s > 0 ? ins[offset + s - 1][i] : 0.0;
        lane = s - 1;
    }

    x->last_lane = lane;
    x->last_control = control;
    x->step_count = count;
}

void lanepick_perform_signal64(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                               int32_t output_count, int32_t frames, int32_t flags, void *user)
{
    lanepick_perform_signal(static_cast<lanepick_object *>(x), chain, ins, input_count, outs, output_count, frames,
                            flags, user);
}
