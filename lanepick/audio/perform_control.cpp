// The perform routine for selection by messages.
#include <algorithm>
#include <cstring>

#include "lanepick/audio/audio.h"

namespace {

// Runs on the audio thread: allocates nothing, locks nothing, calls no host
// function. While any slot ramps, each output sample is the sum of the
// ramping inputs weighted by their gains (or the gains' equal-power shaping),
// added in ascending slot order from +0.0; otherwise it is the selected
// input, or silence.
//
// Only the listed ramping slots are mixed, in chunks in which no ramp ends,
// which gives every sample exactly the additions of the per-sample rule; once
// none ramps, the rest of the vector is one copy. Inputs that no slot mixes
// and that are not selected are not read.
template <typename Sample>
void perform_control(lanepick_object *x, Sample **ins, int32_t input_count, Sample **outs, int32_t frames)
{
    if (frames <= 0) return;
    if (!lanepick_handover_empty(&x->handover)) lanepick_take_pending(x, true);

    const int32_t offset = x->input_offset;
    const int32_t delivered = input_count - offset;
    const int32_t selectable = std::max(0, std::min(delivered, x->num_inputs));
    const int32_t selected = x->audio_selected;
    const Sample *source = selected >= 1 && selected <= delivered ? ins[offset + selected - 1] : nullptr;
    Sample *const out = outs[0];

    const int32_t done = x->ramping_count == 0 ? 0
                                               : lanepick_mix_run(x, ins + offset, selectable, 0, frames,
                                                                  lanepick_equal_power_curve(x), out);
    if (source == nullptr)
        std::fill(out + done, out + frames, Sample{0});
    else if (source != out) // distinct vectors never overlap
        std::memcpy(out + done, source + done, static_cast<size_t>(frames - done) * sizeof(Sample));
}

} // namespace

void lanepick_perform_control(lanepick_object *x, quor_dsp_chain *, double **ins, int32_t input_count, double **outs,
                              int32_t, int32_t frames, int32_t, void *)
{
    perform_control(x, ins, input_count, outs, frames);
}

void lanepick_perform_control64(void *x, quor_dsp_chain *chain, double **ins, int32_t input_count, double **outs,
                                int32_t output_count, int32_t frames, int32_t flags, void *user)
{
    lanepick_perform_control(static_cast<lanepick_object *>(x), chain, ins, input_count, outs, output_count, frames,
                             flags, user);
}

void lanepick_perform_control32(void *x, quor_dsp_chain *, float **ins, int32_t input_count, float **outs, int32_t,
                                int32_t frames, int32_t, void *)
{
    perform_control(static_cast<lanepick_object *>(x), ins, input_count, outs, frames);
}
