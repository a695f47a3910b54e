// The generators against plain per-sample references: the sine from fmod
// and the series summed one sample at a time, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "tools/render/signals.h"

#include "tests/cases.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

// The sine as first written: the phase reduced with fmod, one series or the
// other chosen by branches.
double reference_sine_of_cycles(double c)
{
    if (std::isnan(c)) return c;
    if (c < 0.0) c += 1.0;
    if (!(c >= 0.0 && c < 1.0)) return 0.0;
    const double t = c * 4.0;
    const int quadrant = static_cast<int>(t);
    const double r = t - quadrant;
    const bool folded = r > 0.5;
    const double x = (folded ? 1.0 - r : r) * (std::numbers::pi / 2.0);
    const double x2 = x * x;
    const double sine =
        x * (1.0 + x2 * (-1.0 / 6.0 +
                         x2 * (1.0 / 120.0 +
                               x2 * (-1.0 / 5040.0 +
                                     x2 * (1.0 / 362880.0 +
                                           x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0 +
                                                                           x2 * (-1.0 / 1307674368000.0 +
                                                                                 x2 * (1.0 / 355687428096000.0)))))))));
    const double cosine =
        1.0 +
        x2 * (-1.0 / 2.0 +
              x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 +
                                       x2 * (1.0 / 40320.0 +
                                             x2 * (-1.0 / 3628800.0 +
                                                   x2 * (1.0 / 479001600.0 + x2 * (-1.0 / 87178291200.0 +
                                                                                   x2 * (1.0 / 20922789888000.0))))))));
    const double v = ((quadrant & 1) != 0) == folded ? sine : cosine;
    return quadrant >= 2 ? 0.0 - v : v;
}

double reference_sine(double frequency, double amplitude, double phase, double rate, int64_t frame)
{
    return amplitude * reference_sine_of_cycles(std::fmod(frequency * static_cast<double>(frame) / rate + phase, 1.0));
}

struct SineCase {
    const char *name;
    double frequency, amplitude, phase, rate;
    int64_t first; // frame
};

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

const SineCase sine_cases[] = {
    {"audio_tone", 440.0, 0.5, 0.0, 48000.0, 0},
    {"quarter_period_phase", 1000.0, 1.0, 0.25, 48000.0, 0},
    {"whole_periods_land_on_zero", 12000.0, 1.0, 0.0, 48000.0, 0},
    {"negative_frequency", -220.5, 0.7, 0.1, 44100.0, 0},
    {"negative_phase", 97.0, 1.0, -0.375, 48000.0, 0},
    {"late_frames", 1234.5, 0.9, 0.0, 48000.0, int64_t{1} << 40},
    {"argument_past_two_to_the_52", 1e9, 1.0, 0.0, 3.0, int64_t{1} << 40},
    {"nyquist", 24000.0, 1.0, 0.0, 48000.0, 5},
    {"infinite_frequency", inf, 1.0, 0.0, 48000.0, 0},
    {"nan_phase", 440.0, 1.0, nan, 48000.0, 0},
    {"negative_zero_amplitude", 440.0, -0.0, 0.0, 48000.0, 0},
};

class SineGenerator : public ::testing::TestWithParam<SineCase> {};

TEST_P(SineGenerator, FillHasTheBitsOfTheReferenceAtEverySample)
{
    const SineCase &c = GetParam();
    auto sine = render::sine_signal(c.frequency, c.amplitude, c.phase, c.rate);
    for (int count : {1, 7, 64, 300, 1000}) {
        std::vector<double> out(static_cast<size_t>(count));
        sine->fill(out.data(), c.first, count);
        for (int i = 0; i < count; ++i) {
            const double want = reference_sine(c.frequency, c.amplitude, c.phase, c.rate, c.first + i);
            ASSERT_EQ(std::bit_cast<uint64_t>(out[static_cast<size_t>(i)]), std::bit_cast<uint64_t>(want))
                << "count " << count << ", frame " << c.first + i;
            ASSERT_EQ(std::bit_cast<uint64_t>(sine->at(c.first + i)), std::bit_cast<uint64_t>(want));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SineGenerator, ::testing::ValuesIn(sine_cases), case_name<SineCase>);

TEST(SineGenerator, RandomArgumentsHaveTheBitsOfTheReference)
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> frequency(-30000.0, 30000.0), phase(-3.0, 3.0);
    std::uniform_int_distribution<int64_t> frame(0, int64_t{1} << 36);
    for (int trial = 0; trial < 2000; ++trial) {
        const double f = frequency(random), p = phase(random), rate = trial % 2 == 0 ? 48000.0 : 44100.0;
        const int64_t first = frame(random);
        auto sine = render::sine_signal(f, 1.0, p, rate);
        double out[64];
        sine->fill(out, first, 64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(out[i]),
                      std::bit_cast<uint64_t>(reference_sine(f, 1.0, p, rate, first + i)))
                << "frequency " << f << ", phase " << p << ", frame " << first + i;
    }
}

} // namespace
