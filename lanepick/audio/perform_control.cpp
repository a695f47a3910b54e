// The perform routine for selection by messages.
#include <algorithm>

#include "lanepick/audio/audio.h"

namespace {

// Samples mixed per pass: the sums of a pass wait in a stack buffer, so that
// every input sample is read before the output vector (which may be one of
// the inputs) is written.
constexpr int32_t pass_frames = 64;

} // namespace

// Runs on the audio thread: allocates nothing, locks nothing, calls no host
// function. While any slot ramps, each output sample is the sum of the
// ramping inputs weighted by their gains, added in ascending slot order from
// +0.0; otherwise it is the selected input, or silence.
//
// The mix runs slot by slot over passes in which no ramp ends, which gives
// every sample exactly the additions of the per-sample rule.
void lanepick_perform_control(lanepick_object *x, quor_dsp_chain *, double **ins, int32_t input_count,
                              double **outs, int32_t, int32_t frames, int32_t, void *)
{
    if (frames <= 0) return;
    lanepick_apply_pending(x);

    const int32_t offset = x->input_offset;
    const int32_t delivered = input_count - offset;
    const int32_t walk = std::max(0, std::min(delivered, x->num_inputs));
    const int32_t selected = x->audio_selected;
    const double *lane = selected >= 1 && selected <= delivered ? ins[offset + selected - 1] : nullptr;
    lanepick_ramp *const ramps = x->ramps;
    double *const out = outs[0];

    int32_t done = 0;
    while (done < frames) {
        int32_t pass = std::min(frames - done, pass_frames);
        bool ramping = false;
        for (int32_t k = 0; k < walk; ++k) {
            if (ramps[k].steps_left == 0) continue;
            ramping = true;
            pass = std::min(pass, ramps[k].steps_left);
        }
        if (!ramping) {
            if (lane == nullptr)
                std::fill(out + done, out + frames, 0.0);
            else if (lane != out)
                std::copy(lane + done, lane + frames, out + done);
            return;
        }

        double sum[pass_frames];
        std::fill(sum, sum + pass, 0.0);
        for (int32_t k = 0; k < walk; ++k) {
            lanepick_ramp &slot = ramps[k];
            if (slot.steps_left == 0) continue;
            const double *in = ins[offset + k] + done;
            double gain = slot.gain;
            const double increment = slot.increment;
            for (int32_t i = 0; i < pass; ++i) {
                sum[i] += gain * in[i];
                gain += increment;
            }
            slot.gain = gain;
            slot.steps_left -= pass;
        }
        std::copy(sum, sum + pass, out + done);
        done += pass;
    }
}

void lanepick_perform_control64(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                                int32_t output_count, int32_t frames, int32_t flags, void *user)
{
    lanepick_perform_control(static_cast<lanepick_object *>(x), chain, ins, input_count, outs, output_count, frames,
                             flags, user);
}
