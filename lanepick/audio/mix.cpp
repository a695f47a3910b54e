// Mixing the ramping slots.
#include <algorithm>
#include <type_traits>

#include "lanepick/audio/audio.h"
#include "lanepick/audio/curve.h"

namespace {

// Samples mixed per chunk when the sums wait in a stack buffer: when the
// output is one of the inputs mixed, so that every input sample is read
// before the output is written, and when a float output takes the sums of
// more than one pass, so that partial sums stay double.
constexpr int32_t buffer_frames = 64;

// A slot's weight in the mix: its gain, or with the equal-power curve the
// gain shaped.
template <bool shaped>
inline double weight(double gain)
{
    return shaped ? lanepick_equal_power(gain) : gain;
}

// Two slots' weights at once, their gains side by side.
template <bool shaped>
inline lanepick_gain_pair weights(lanepick_gain_pair gains)
{
    if constexpr (shaped)
        return lanepick_equal_power_pair(gains);
    else
        return gains;
}

// The gain chains of k slots, one to eight, in one pass over the samples, so
// that their dependent additions overlap; every sample still adds the slots
// in ascending order, after what earlier passes left in sum (or +0.0 for the
// first pass). The gains go in pairs, so that with the equal-power curve one
// division shapes two slots' weights; an odd k pads its last pair with a gain
// that stays 0 and weighs nothing. Float samples become doubles where they
// are weighed; a float sum is rounded once, where it is written, and so only
// by a first pass.
template <int32_t k, bool first, bool shaped, typename Sample, typename Sum>
void mix_slots(Sum *sum, const Sample *const *inputs, lanepick_ramp *ramps, const int32_t *list, int32_t from,
               int32_t frames)
{
    static_assert(first || std::is_same_v<Sum, double>, "partial sums stay double");
    constexpr int32_t pairs = (k + 1) / 2;
    const Sample *in[k];
    lanepick_gain_pair g[pairs], increment[pairs];
    for (int32_t j = 0; j < k; ++j) in[j] = inputs[list[j]] + from;
    for (int32_t p = 0; p < pairs; ++p) {
        const lanepick_ramp &a = ramps[list[2 * p]];
        const bool odd = 2 * p + 1 == k;
        g[p] = lanepick_gain_pair{a.gain, odd ? 0.0 : ramps[list[2 * p + 1]].gain};
        increment[p] = lanepick_gain_pair{a.increment, odd ? 0.0 : ramps[list[2 * p + 1]].increment};
    }
    for (int32_t i = 0; i < frames; ++i) {
        double s = first ? 0.0 : sum[i];
        for (int32_t p = 0; p < pairs; ++p) {
            const lanepick_gain_pair w = weights<shaped>(g[p]);
            s += w[0] * in[2 * p][i];
            if (2 * p + 1 < k) s += w[1] * in[2 * p + 1][i];
            g[p] += increment[p];
        }
        sum[i] = s;
    }
    for (int32_t p = 0; p < pairs; ++p) {
        ramps[list[2 * p]].gain = g[p][0];
        if (2 * p + 1 < k) ramps[list[2 * p + 1]].gain = g[p][1];
    }
}

template <bool first, bool shaped, typename Sample, typename Sum>
void mix_up_to_eight(Sum *sum, const Sample *const *inputs, lanepick_ramp *ramps, const int32_t *list, int32_t listed,
                     int32_t from, int32_t frames)
{
    switch (listed) {
    case 1: return mix_slots<1, first, shaped>(sum, inputs, ramps, list, from, frames);
    case 2: return mix_slots<2, first, shaped>(sum, inputs, ramps, list, from, frames);
    case 3: return mix_slots<3, first, shaped>(sum, inputs, ramps, list, from, frames);
    case 4: return mix_slots<4, first, shaped>(sum, inputs, ramps, list, from, frames);
    case 5: return mix_slots<5, first, shaped>(sum, inputs, ramps, list, from, frames);
    case 6: return mix_slots<6, first, shaped>(sum, inputs, ramps, list, from, frames);
    case 7: return mix_slots<7, first, shaped>(sum, inputs, ramps, list, from, frames);
    default: return mix_slots<8, first, shaped>(sum, inputs, ramps, list, from, frames);
    }
}

// Mixes one chunk of the listed slots list[0..listed) into sum, eight at a
// time.
template <bool shaped, typename Sample>
void mix_chunk(double *sum, const Sample *const *inputs, lanepick_ramp *ramps, const int32_t *list, int32_t listed,
               int32_t from, int32_t frames)
{
    mix_up_to_eight<true, shaped>(sum, inputs, ramps, list, std::min(listed, 8), from, frames);
    for (int32_t j = 8; j < listed; j += 8)
        mix_up_to_eight<false, shaped>(sum, inputs, ramps, list + j, std::min(listed - j, 8), from, frames);
}

// One sample in one pass over the list, which a control signal that changes
// at every sample asks for. Inlined at every call, so that a single sample
// pays for no call of its own.
template <bool shaped, typename Sample>
[[gnu::always_inline]] inline int32_t mix_one_sample(lanepick_object *x, const Sample *const *inputs,
                                                     int32_t selectable, int32_t at, Sample *out)
{
    lanepick_ramp *const ramps = x->ramps;
    int32_t *const list = x->ramping;
    const int32_t ramping_count = x->ramping_count;
    double sum = 0.0;
    int32_t j = 0, kept = 0;
    for (; j < ramping_count && list[j] < selectable; ++j) {
        const int32_t k = list[j];
        lanepick_ramp &slot = ramps[k];
        sum += weight<shaped>(slot.gain) * inputs[k][at];
        slot.gain += slot.increment;
        if (--slot.steps_left != 0) list[kept++] = k;
    }
    if (j == 0) return 0;
    if (kept != j) {
        std::copy(list + j, list + ramping_count, list + kept);
        x->ramping_count = ramping_count - (j - kept);
    }
    *out = sum;
    return 1;
}

// Kept out of line, so that a single sample does not pay for its frame and
// stack buffer.
template <bool shaped, typename Sample>
[[gnu::noinline]] int32_t mix_chunks(lanepick_object *x, const Sample *const *inputs, int32_t selectable, int32_t from,
                                     int32_t frames, Sample *out)
{
    lanepick_ramp *const ramps = x->ramps;
    int32_t *const list = x->ramping;
    int32_t ramping_count = x->ramping_count;
    int32_t done = 0;
    while (done < frames) {
        // The sums go straight to out unless out is one of the inputs mixed,
        // or out is float and the sums take more than one pass.
        int32_t chunk_frames = frames - done;
        int32_t listed = 0;
        bool aliased = false;
        for (; listed < ramping_count && list[listed] < selectable; ++listed) {
            const int32_t k = list[listed];
            chunk_frames = std::min(chunk_frames, ramps[k].steps_left);
            aliased |= inputs[k] + from == out;
        }
        if (listed == 0) break;
        const bool buffered = aliased || (!std::is_same_v<Sample, double> && listed > 8);
        if (buffered) chunk_frames = std::min(chunk_frames, buffer_frames);
        double buffer[buffer_frames];
        // One call of mix_chunk for doubles, which the compiler then inlines.
        if constexpr (std::is_same_v<Sample, double>)
            mix_chunk<shaped>(buffered ? buffer : out + done, inputs, ramps, list, listed, from + done, chunk_frames);
        else if (buffered)
            mix_chunk<shaped>(buffer, inputs, ramps, list, listed, from + done, chunk_frames);
        else
            mix_up_to_eight<true, shaped>(out + done, inputs, ramps, list, listed, from + done, chunk_frames);

        // A chunk ends no later than the first ramp that ends in it.
        int32_t kept = 0;
        for (int32_t j = 0; j < listed; ++j) {
            const int32_t k = list[j];
            ramps[k].steps_left -= chunk_frames;
            if (ramps[k].steps_left != 0) list[kept++] = k;
        }
        if (kept != listed) {
            for (int32_t j = listed; j < ramping_count; ++j) list[kept + j - listed] = list[j];
            ramping_count -= listed - kept;
        }
        if (buffered) std::copy(buffer, buffer + chunk_frames, out + done);
        done += chunk_frames;
    }
    x->ramping_count = ramping_count;
    return done;
}

// The list is sorted, so the selectable slots are a prefix of it; the slots
// past them stay listed and untouched.
template <typename Sample>
int32_t mix_run(lanepick_object *x, const Sample *const *inputs, int32_t selectable, int32_t from, int32_t frames,
                bool equal_power, Sample *out)
{
    if (equal_power)
        return frames == 1 ? mix_one_sample<true>(x, inputs, selectable, from, out)
                           : mix_chunks<true>(x, inputs, selectable, from, frames, out);
    return frames == 1 ? mix_one_sample<false>(x, inputs, selectable, from, out)
                       : mix_chunks<false>(x, inputs, selectable, from, frames, out);
}

} // namespace

int32_t lanepick_mix_run(lanepick_object *x, const double *const *inputs, int32_t selectable, int32_t from,
                         int32_t frames, bool equal_power, double *out)
{
    return mix_run(x, inputs, selectable, from, frames, equal_power, out);
}

int32_t lanepick_mix_run(lanepick_object *x, const float *const *inputs, int32_t selectable, int32_t from,
                         int32_t frames, bool equal_power, float *out)
{
    return mix_run(x, inputs, selectable, from, frames, equal_power, out);
}

bool lanepick_mix_ramps(lanepick_object *x, double **ins, int32_t input_count, int32_t i, double *out)
{
    const int32_t selectable = std::min(input_count - x->input_offset, x->num_inputs);
    if (selectable <= 0) return false;
    return lanepick_mix_run(x, ins + x->input_offset, selectable, i, 1, lanepick_equal_power_curve(x), out) == 1;
}
