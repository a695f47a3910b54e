// The perform routine for selection by a control signal, with step mode.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "lanepick/audio/audio.h"

namespace {

constexpr double two_to_31 = 2147483648.0;

// The control values that select again what a sample selected: those in
// [lo, hi) when inside is set, else those outside it. NaN is outside every
// range.
struct Same {
    double lo, hi;
    bool inside;
};

// Step mode: the values that truncate to v, as lanepick_to_int32 does.
Same same_value(int32_t v)
{
    const double d = v;
    if (v == INT32_MIN) return {std::nextafter(-two_to_31, 0.0), two_to_31, false};
    if (v > 0) return {d, d + 1.0, true};
    return {std::nextafter(d - 1.0, 0.0), v == 0 ? 1.0 : std::nextafter(d, 0.0), true};
}

// Direct selection: the values that select s again.
Same same_selection(int32_t s, int32_t selectable)
{
    if (selectable <= 0) return {0.0, 0.0, false};
    if (s == 0) return {1.0, two_to_31, false};
    if (s < selectable) return {static_cast<double>(s), static_cast<double>(s) + 1.0, true};
    return {static_cast<double>(selectable), two_to_31, true};
}

bool selects_again(const Same &same, double v)
{
    return (same.lo <= v && v < same.hi) == same.inside;
}

// Sixteen bytes of samples at a time, as the compiler's vector extension:
// their bits (two doubles or four floats), or two of them as doubles.
template <typename Sample>
struct Lanes;
template <>
struct Lanes<double> {
    typedef uint64_t word;
    typedef uint64_t words __attribute__((vector_size(16)));
};
template <>
struct Lanes<float> {
    typedef uint32_t word;
    typedef uint32_t words __attribute__((vector_size(16)));
};
typedef double two_values __attribute__((vector_size(16)));

template <typename Sample>
constexpr int32_t per_load = 16 / sizeof(Sample);

constexpr int32_t block = 16;

template <typename Sample>
typename Lanes<Sample>::words load_bits(const Sample *p)
{
    typename Lanes<Sample>::words v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Two samples as doubles; floats are widened exactly.
inline two_values load_values(const double *p)
{
    two_values v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline two_values load_values(const float *p)
{
    return two_values{p[0], p[1]};
}

// Whether the width samples at p have the bits that pattern holds in every
// lane: the usual steady control.
template <int32_t width, typename Sample>
bool same_bits(const Sample *p, typename Lanes<Sample>::words pattern)
{
    typename Lanes<Sample>::words differ = {};
    for (int32_t k = 0; k < width; k += per_load<Sample>) differ |= load_bits(p + k) ^ pattern;
    typename Lanes<Sample>::word any = 0;
    for (int32_t j = 0; j < per_load<Sample>; ++j) any |= differ[j];
    return any == 0;
}

// How many of the four samples at p select again before one does not,
// found without a branch per sample: two comparisons per pair.
template <typename Sample>
int32_t selecting(const Sample *p, const Same &same)
{
    const two_values lo = {same.lo, same.lo}, hi = {same.hi, same.hi};
    const two_values a = load_values(p), b = load_values(p + 2);
    const auto in_a = (lo <= a) & (a < hi), in_b = (lo <= b) & (b < hi);
    const auto in = static_cast<uint32_t>((in_a[0] & 1) | (in_a[1] & 2) | (in_b[0] & 4) | (in_b[1] & 8));
    return std::countr_one(same.inside ? in : ~in & 15u);
}

// Where in the samples from j to limit, four at a time, one first does not
// select again; limit if none does. Groups with the bits of the run's first
// sample are passed over untested, as a control that changes often keeps
// its value through a run. Inlined at both calls: a call here costs the
// steady control about a tenth.
template <typename Sample>
[[gnu::always_inline]] inline int32_t first_other(const Sample *signal, int32_t j, int32_t limit,
                                                  typename Lanes<Sample>::words pattern, const Same &same)
{
    for (; j + 4 <= limit; j += 4)
        if (!same_bits<4>(signal + j, pattern))
            if (const int32_t k = selecting(signal + j, same); k < 4) return j + k;
    return j;
}

// The first sample after from that does not select again what from
// selected.
template <typename Sample>
int32_t run_end(const Sample *signal, int32_t from, int32_t frames, const Same &same)
{
    // A control that changes at every sample ends its runs here.
    if (from + 1 == frames || !selects_again(same, signal[from + 1])) return from + 1;
    const auto bits = std::bit_cast<typename Lanes<Sample>::word>(signal[from]);
    const typename Lanes<Sample>::words pattern = typename Lanes<Sample>::words{} + bits;
    int32_t j = from;
    for (; j + block <= frames; j += block)
        if (!same_bits<block>(signal + j, pattern))
            if (const int32_t end = first_other(signal, j, j + block, pattern, same); end < j + block) return end;
    if (j == frames) return j;
    j = first_other(signal, j, frames, pattern, same);
    while (j < frames && selects_again(same, signal[j])) ++j;
    return j;
}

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
//
// The vector goes in runs: from a sample, how far the control keeps
// selecting the same input; the run is mixed while slots ramp, and copied
// once none does. Float samples are compared and mixed as the doubles they
// equal; inputs that no slot mixes and that are not selected are not read.
template <typename Sample>
void perform_signal(lanepick_object *x, Sample **ins, int32_t input_count, Sample **outs, int32_t frames)
{
    if (!lanepick_handover_empty(&x->handover)) lanepick_drain_pending(x);
    if (frames <= 0) return;

    const int32_t offset = x->input_offset;
    const int32_t selectable = std::max(0, std::min(input_count - offset, x->num_inputs));
    const bool stepping = lanepick_stepmode(x) != 0;
    const Sample *const signal = ins[0];
    const Sample *const *const inputs = ins + offset;
    Sample *const out = outs[0];
    int32_t lane = x->last_lane;
    int32_t control = x->last_control;
    int32_t count = x->step_count;
    int32_t length = -1; // the crossfade length, read at the first change

    int32_t i = 0;
    while (i < frames) {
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
    x->step_count = count;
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
