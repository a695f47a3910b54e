// The crossfade curves: how a slot's linear gain becomes its weight in the
// mix.
#pragma once

#include "lanepick/lanepick.h"

// The equal-power weight of a linear gain g: g / sqrt(g^2 + (1 - g)^2).
// f(0) = 0, f(1) = 1, it rises monotonically, and f(g)^2 + f(1 - g)^2 = 1
// up to rounding, so that two unrelated inputs fading over each other keep
// their summed power. Only IEEE-754 operations with one correctly rounded
// result (multiply, add, divide, square root) go into it, so every platform
// gives the same bits. A gain that repeated addition left a hair outside
// 0..1, and NaN, count as the nearest end. [any-thread]
inline double lanepick_equal_power(double g)
{
    g = g > 0.0 ? g : 0.0;
    g = g < 1.0 ? g : 1.0;
    const double h = 1.0 - g;
    return g / __builtin_sqrt(g * g + h * h);
}
