// The signal routine's run search: from a sample, how far the control signal
// goes on selecting what that sample selected, found a vector register at a
// time rather than a branch per sample.
//
// For perform_signal.cpp alone, in an unnamed namespace: as functions of that
// file the compiler inlines them into the routine as it must, where with
// external linkage it compiles the routine differently.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

inline constexpr double two_to_31 = 2147483648.0;

// The control values that select again what a sample selected: those in
// [lo, hi) when inside is set, else those outside it. NaN is outside every
// range.
struct Same {
    double lo, hi;
    bool inside;
};

// Step mode: the values that truncate to v, as lanepick_to_int32 does.
inline Same same_value(int32_t v)
{
    const double d = v;
    if (v == INT32_MIN) return {std::nextafter(-two_to_31, 0.0), two_to_31, false};
    if (v > 0) return {d, d + 1.0, true};
    return {std::nextafter(d - 1.0, 0.0), v == 0 ? 1.0 : std::nextafter(d, 0.0), true};
}

// Direct selection: the values that select s again.
inline Same same_selection(int32_t s, int32_t selectable)
{
    if (selectable <= 0) return {0.0, 0.0, false};
    if (s == 0) return {1.0, two_to_31, false};
    if (s < selectable) return {static_cast<double>(s), static_cast<double>(s) + 1.0, true};
    return {static_cast<double>(selectable), two_to_31, true};
}

inline bool selects_again(const Same &same, double v)
{
    return (same.lo <= v && v < same.hi) == same.inside;
}

// Sixteen bytes of samples at a time, as the compiler's vector extension:
// their bits (two doubles or four floats), or two of them as doubles.
template <typename Sample>
struct Bits;
template <>
struct Bits<double> {
    typedef uint64_t word;
    typedef uint64_t words __attribute__((vector_size(16)));
};
template <>
struct Bits<float> {
    typedef uint32_t word;
    typedef uint32_t words __attribute__((vector_size(16)));
};
typedef double two_values __attribute__((vector_size(16)));

template <typename Sample>
inline constexpr int32_t per_load = 16 / sizeof(Sample);

inline constexpr int32_t block = 16;

template <typename Sample>
inline typename Bits<Sample>::words load_bits(const Sample *p)
{
    typename Bits<Sample>::words v;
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

// Whether the width samples at p all have the bits that each word of
// pattern holds: the usual steady control.
template <int32_t width, typename Sample>
inline bool same_bits(const Sample *p, typename Bits<Sample>::words pattern)
{
    typename Bits<Sample>::words differ = {};
    for (int32_t k = 0; k < width; k += per_load<Sample>) differ |= load_bits(p + k) ^ pattern;
    typename Bits<Sample>::word any = 0;
    for (int32_t j = 0; j < per_load<Sample>; ++j) any |= differ[j];
    return any == 0;
}

// How many of the four samples at p select again before one does not,
// found without a branch per sample: two comparisons per pair.
template <typename Sample>
inline int32_t selecting(const Sample *p, const Same &same)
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
                                                  typename Bits<Sample>::words pattern, const Same &same)
{
    for (; j + 4 <= limit; j += 4)
        if (!same_bits<4>(signal + j, pattern))
            if (const int32_t k = selecting(signal + j, same); k < 4) return j + k;
    return j;
}

// The first sample after from that does not select again what from
// selected.
template <typename Sample>
inline int32_t run_end(const Sample *signal, int32_t from, int32_t frames, const Same &same)
{
    // A control that changes at every sample ends its runs here.
    if (from + 1 == frames || !selects_again(same, signal[from + 1])) return from + 1;
    const auto bits = std::bit_cast<typename Bits<Sample>::word>(signal[from]);
    const typename Bits<Sample>::words pattern = typename Bits<Sample>::words{} + bits;
    int32_t j = from;
    for (; j + block <= frames; j += block)
        if (!same_bits<block>(signal + j, pattern))
            if (const int32_t end = first_other(signal, j, j + block, pattern, same); end < j + block) return end;
    if (j == frames) return j;
    j = first_other(signal, j, frames, pattern, same);
    while (j < frames && selects_again(same, signal[j])) ++j;
    return j;
}

} // namespace
