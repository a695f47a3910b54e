// Crossfade ramps: starting the two ramps of a change, the list of ramping
// slots, and mixing them.
#include <algorithm>
#include <type_traits>

#include "lanepick/audio/audio.h"
#include "lanepick/audio/curve.h"

namespace {

// Samples mixed per chunk when the sums wait in a stack buffer: when the
// output is one of the inputs mixed, so that every input sample is read
// before the output is written, and when a float output takes the sums of
// more than one pass, so that partial sums stay double.
constexpr int32_t chunk_frames = 64;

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

// Keeps slot k on the ramping list exactly while it ramps.
void relist(lanepick_object *x, int32_t k, bool was_ramping)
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

// Points the list into the block of count slots, after them, and lists
// every ramping one.
void list_ramping(lanepick_object *x, int32_t count)
{
    x->ramping = reinterpret_cast<int32_t *>(x->ramps + count);
    int32_t listed = 0;
    for (int32_t k = 0; k < count; ++k)
        if (x->ramps[k].steps_left != 0) x->ramping[listed++] = k;
    x->ramping_count = listed;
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
               int32_t n)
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
    for (int32_t i = 0; i < n; ++i) {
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
void mix_up_to_eight(Sum *sum, const Sample *const *inputs, lanepick_ramp *ramps, const int32_t *list, int32_t count,
                     int32_t from, int32_t n)
{
    switch (count) {
    case 1: return mix_slots<1, first, shaped>(sum, inputs, ramps, list, from, n);
    case 2: return mix_slots<2, first, shaped>(sum, inputs, ramps, list, from, n);
    case 3: return mix_slots<3, first, shaped>(sum, inputs, ramps, list, from, n);
    case 4: return mix_slots<4, first, shaped>(sum, inputs, ramps, list, from, n);
    case 5: return mix_slots<5, first, shaped>(sum, inputs, ramps, list, from, n);
    case 6: return mix_slots<6, first, shaped>(sum, inputs, ramps, list, from, n);
    case 7: return mix_slots<7, first, shaped>(sum, inputs, ramps, list, from, n);
    default: return mix_slots<8, first, shaped>(sum, inputs, ramps, list, from, n);
    }
}

// Mixes one chunk of the listed slots list[0..listed) into sum, eight at a
// time.
template <bool shaped, typename Sample>
void mix_chunk(double *sum, const Sample *const *inputs, lanepick_ramp *ramps, const int32_t *list, int32_t listed,
               int32_t from, int32_t n)
{
    mix_up_to_eight<true, shaped>(sum, inputs, ramps, list, std::min(listed, 8), from, n);
    for (int32_t j = 8; j < listed; j += 8)
        mix_up_to_eight<false, shaped>(sum, inputs, ramps, list + j, std::min(listed - j, 8), from, n);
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
    const int32_t count = x->ramping_count;
    double sum = 0.0;
    int32_t j = 0, kept = 0;
    for (; j < count && list[j] < selectable; ++j) {
        const int32_t k = list[j];
        lanepick_ramp &slot = ramps[k];
        sum += weight<shaped>(slot.gain) * inputs[k][at];
        slot.gain += slot.increment;
        if (--slot.steps_left != 0) list[kept++] = k;
    }
    if (j == 0) return 0;
    if (kept != j) {
        std::copy(list + j, list + count, list + kept);
        x->ramping_count = count - (j - kept);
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
    int32_t count = x->ramping_count;
    int32_t done = 0;
    while (done < frames) {
        // The sums go straight to out unless out is one of the inputs mixed,
        // or out is float and the sums take more than one pass.
        int32_t n = frames - done;
        int32_t listed = 0;
        bool aliased = false;
        for (; listed < count && list[listed] < selectable; ++listed) {
            const int32_t k = list[listed];
            n = std::min(n, ramps[k].steps_left);
            aliased |= inputs[k] + from == out;
        }
        if (listed == 0) break;
        const bool buffered = aliased || (!std::is_same_v<Sample, double> && listed > 8);
        if (buffered) n = std::min(n, chunk_frames);
        double buffer[chunk_frames];
        // One call of mix_chunk for doubles, which the compiler then inlines.
        if constexpr (std::is_same_v<Sample, double>)
            mix_chunk<shaped>(buffered ? buffer : out + done, inputs, ramps, list, listed, from + done, n);
        else if (buffered)
            mix_chunk<shaped>(buffer, inputs, ramps, list, listed, from + done, n);
        else
            mix_up_to_eight<true, shaped>(out + done, inputs, ramps, list, listed, from + done, n);

        // A chunk ends no later than the first ramp that ends in it.
        int32_t kept = 0;
        for (int32_t j = 0; j < listed; ++j) {
            const int32_t k = list[j];
            ramps[k].steps_left -= n;
            if (ramps[k].steps_left != 0) list[kept++] = k;
        }
        if (kept != listed) {
            for (int32_t j = listed; j < count; ++j) list[kept + j - listed] = list[j];
            count -= listed - kept;
        }
        if (buffered) std::copy(buffer, buffer + n, out + done);
        done += n;
    }
    x->ramping_count = count;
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

void lanepick_start_crossfade(lanepick_object *x, int32_t old_selection, int32_t new_selection, int32_t length)
{
    if (old_selection == new_selection) return;
    const double n = length;
    if (old_selection > 0 && old_selection <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[old_selection - 1];
        const bool was_ramping = slot.steps_left != 0;
        if (!was_ramping) slot.gain = 1.0;
        slot.steps_left = length;
        slot.increment = (-1.0 / n) * slot.gain;
        relist(x, old_selection - 1, was_ramping);
    }
    if (new_selection > 0 && new_selection <= x->num_inputs) {
        lanepick_ramp &slot = x->ramps[new_selection - 1];
        const bool was_ramping = slot.steps_left != 0;
        if (!was_ramping) slot.gain = 0.0;
        slot.steps_left = length;
        slot.increment = (1.0 - slot.gain) / n;
        relist(x, new_selection - 1, was_ramping);
    }
}

void lanepick_track_ramps(lanepick_object *x)
{
    list_ramping(x, x->num_inputs);
}

void lanepick_resize_slots(lanepick_object *x, lanepick_ramp *ramps, int32_t count)
{
    // The old list of ramping slots lay where the added slots begin.
    if (count > x->num_inputs) std::fill(ramps + x->num_inputs, ramps + count, lanepick_ramp{});
    x->ramps = ramps;
    list_ramping(x, count);
    if (x->audio_selected > count) x->audio_selected = count;
    // The signal routine's last input is gone, and silent with it.
    if (x->last_lane >= count) x->last_lane = -1;
}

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

bool lanepick_mix_ramps(lanepick_object *x, double **ins, int32_t count, int32_t i, double *out)
{
    const int32_t selectable = std::min(count - x->input_offset, x->num_inputs);
    if (selectable <= 0) return false;
    return lanepick_mix_run(x, ins + x->input_offset, selectable, i, 1, lanepick_equal_power_curve(x), out) == 1;
}
