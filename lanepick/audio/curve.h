// The crossfade curves: how a slot's linear gain becomes its weight in the
// mix.
#pragma once

#include "lanepick/lanepick.h"

// The equal-power weight of a linear gain g: sin(a) for an angle a that g
// turns from 0 to a quarter circle, with tan(a / 2) = n / e for n = c g,
// e = 1 - d g, c = sqrt(1/2) and d = 1 - c. That choice makes the weight of
// 1 - g exactly cos(a), so f(g)^2 + f(1 - g)^2 = 1 up to rounding: two
// unrelated inputs fading over each other keep their summed power. Then
// f(g) = 2 n e / (n^2 + e^2): one division and a few multiplies and adds,
// each with one correctly rounded IEEE-754 result, so every platform gives
// the same bits. f(0) = 0 and f(1) = 1 exactly, and it rises monotonically.
// A gain that repeated addition left a hair outside 0..1, and NaN, count as
// the nearest end. [thread-safe]
inline double lanepick_equal_power(double g)
{
    constexpr double c = 0.70710678118654757; // sqrt(1/2), rounded
    constexpr double d = 1.0 - c;             // exact, so that 1 - d is c again at g = 1
    g = g > 0.0 ? g : 0.0;
    g = g < 1.0 ? g : 1.0;
    const double n = c * g, e = 1.0 - d * g, ne = n * e;
    return (ne + ne) / (n * n + e * e);
}

// Two gains side by side in one vector register, so that one division
// shapes both. GCC's vector extension, which gcc, mingw's gcc and clang all
// compile for any target.
typedef double lanepick_gain_pair __attribute__((vector_size(16)));

// The paired clamp's bounds. Not const, and nothing writes them: for x86-64
// GCC turns a select against a vector it loads into one maxpd or minpd, but
// a select against a constant vector into a comparison and up to three mask
// operations, which make an equal-power fade a quarter slower.
struct lanepick_gain_pair_bounds {
    lanepick_gain_pair low, high;
};
inline lanepick_gain_pair_bounds lanepick_unit_gain_pair = {{0.0, 0.0}, {1.0, 1.0}};

// lanepick_equal_power of each of two gains, with the same bits: the same
// operations on each of the pair, the clamp as the same two selects (NaN and
// -0.0 take the bound, as in the scalar clamp). On x86-64 each select is one
// maxpd or minpd, whose rule for NaN and signed zeros is exactly this.
// [thread-safe]
inline lanepick_gain_pair lanepick_equal_power_pair(lanepick_gain_pair g)
{
    constexpr double c = 0.70710678118654757;
    constexpr double d = 1.0 - c;
    const lanepick_gain_pair zero = lanepick_unit_gain_pair.low, one = lanepick_unit_gain_pair.high;
    g = g > zero ? g : zero;
    g = g < one ? g : one;
    const lanepick_gain_pair n = c * g, e = 1.0 - d * g, ne = n * e;
    return (ne + ne) / (n * n + e * e);
}
