// The perform routine for selection by a control signal, with step mode.
#include <algorithm>
#include <bit>
#include <cstring>

#include "lanepick/audio/audio.h"

namespace {

constexpr double two_to_31 = 2147483648.0;

// The control samples that change nothing after a given one: those in
// [lo, hi) when inside is set, else those outside it. NaN is outside every
// range.
struct Run {
    double lo, hi;
    bool inside;
};

// The next double above a negative one.
double above(double negative)
{
    return std::bit_cast<double>(std::bit_cast<uint64_t>(negative) - 1);
}

// Step mode: the samples that truncate to v, as lanepick_to_int32 does.
Run same_value(int32_t v)
{
    if (v == INT32_MIN) return {above(-two_to_31), two_to_31, false};
    if (v > 0) return {static_cast<double>(v), static_cast<double>(v) + 1.0, true};
    if (v == 0) return {above(-1.0), 1.0, true};
    return {above(static_cast<double>(v) - 1.0), above(static_cast<double>(v)), true};
}

// Direct selection: the samples that select s again.
Run same_selection(int32_t s, int32_t selectable)
{
    if (selectable <= 0) return {0.0, 0.0, false};
    if (s == 0) return {1.0, two_to_31, false};
    if (s < selectable) return {static_cast<double>(s), static_cast<double>(s) + 1.0, true};
    return {static_cast<double>(selectable), two_to_31, true};
}

bool continues(const Run &run, double v)
{
    return (run.lo <= v && v < run.hi) == run.inside;
}

// Two samples at a time, as the compiler's vector extension: a steady control
// signal is then tested at a fraction of the cost of a copy.
typedef double two_doubles __attribute__((vector_size(16)));
typedef int64_t two_masks __attribute__((vector_size(16)));
typedef int32_t four_words __attribute__((vector_size(16)));

constexpr int32_t block = 16;

bool all_set(two_masks m)
{
    return (m[0] & m[1]) == -1;
}

// Whether a block of samples has the bits of the pattern: a constant control
// signal, the usual steady one, needs one comparison per word.
bool same_bits(const double *samples, four_words pattern)
{
    four_words all = {-1, -1, -1, -1};
    for (int32_t k = 0; k < block; k += 2) {
        four_words v;
        std::memcpy(&v, samples + k, sizeof v);
        all &= v == pattern;
    }
    two_masks both;
    std::memcpy(&both, &all, sizeof both);
    return all_set(both);
}

// Whether a whole block of samples holds the run.
bool holds(const double *samples, const Run &run)
{
    const two_doubles lo = {run.lo, run.lo}, hi = {run.hi, run.hi};
    two_masks all = {-1, -1}, none = {-1, -1};
    for (int32_t k = 0; k < block; k += 2) {
        two_doubles v;
        std::memcpy(&v, samples + k, sizeof v);
        const two_masks above = lo <= v, below = v < hi;
        const two_masks in = above & below;
        all &= in;
        none &= ~in;
    }
    return all_set(run.inside ? all : none);
}

// The first sample from on that the run does not hold, tested a block at a
// time while they all hold. The sample at from starts the run, so it holds.
int32_t run_end(const double *signal, int32_t from, int32_t frames, const Run &run)
{
    // A control that changes at every sample ends its runs here.
    if (from + 1 == frames || !continues(run, signal[from + 1])) return from + 1;
    four_words pattern;
    const two_doubles first = {signal[from], signal[from]};
    std::memcpy(&pattern, &first, sizeof pattern);
    int32_t j = from;
    // The usual steady signal is constant to the end. Once a block has the
    // bits of its first sample, the rest is constant exactly when it has the
    // bits of what lies a block earlier, which the C library's comparison
    // finds fastest: both sides are aligned alike, unlike a comparison of
    // each sample with the next.
    if (j + block <= frames && same_bits(signal + j, pattern)) {
        const auto rest = static_cast<size_t>(frames - j - block);
        if (std::memcmp(signal + j, signal + j + block, rest * sizeof(double)) == 0) return frames;
        j += block;
    }
    while (j + block <= frames && (same_bits(signal + j, pattern) || holds(signal + j, run))) j += block;
    while (j < frames && continues(run, signal[j])) ++j;
    return j;
}

} // namespace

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
// After the sample that starts a run of control samples that select the same
// again, the rest of the run changes nothing, so it is mixed in chunks, or
// copied once no slot ramps.
void lanepick_perform_signal(lanepick_object *x, quor_dsp_chain *, double **ins, int32_t input_count, double **outs,
                             int32_t, int32_t frames, int32_t, void *)
{
    if (!lanepick_handover_empty(&x->handover)) lanepick_drain_pending(x);

    const int32_t offset = x->input_offset;
    const int32_t selectable = std::max(0, std::min(input_count - offset, x->num_inputs));
    const bool stepping = lanepick_stepmode(x) != 0;
    const bool equal_power = lanepick_equal_power_curve(x);
    int32_t lane = x->last_lane;
    int32_t control = x->last_control;
    int32_t count = x->step_count;
    if (frames <= 0) return;

    const int32_t length = lanepick_ramp_length(x->samples_per_ms, lanepick_ramptime(x));
    const double *const signal = ins[0];
    const double *const *const inputs = ins + offset;
    double *const out = outs[0];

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
        if (s - 1 != lane) lanepick_start_crossfade(x, lane + 1, s, length);
        lane = s - 1;

        const int32_t end = run_end(signal, i, frames, stepping ? same_value(v) : same_selection(s, selectable));
        if (x->ramping_count != 0) i += lanepick_mix_run(x, inputs, selectable, i, end - i, equal_power, out + i);
        if (i == end) continue;
        if (s == 0)
            std::fill(out + i, out + end, 0.0);
        else if (inputs[s - 1] != out) // distinct vectors never overlap
            std::memcpy(out + i, inputs[s - 1] + i, static_cast<size_t>(end - i) * sizeof(double));
        i = end;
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
