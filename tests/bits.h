// Comparing samples bit for bit: -0.0 is not 0.0, and a NaN equals its own bits.
#pragma once

#include <cstring>

namespace lanepick_test {

inline bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace lanepick_test
