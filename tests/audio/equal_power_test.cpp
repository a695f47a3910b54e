// The equal-power shaping of a linear gain, against the properties that
// define it, on a dense grid and at the edges that repeated addition leaves.
#include <cmath>
#include <limits>

#include "audio/instance.h"
#include "lanepick/audio/curve.h"

using lanepick_test::same_bits;

namespace {

// The most that f(g)^2 + f(1 - g)^2 may differ from 1: three units in the last
// place of 1, the rounding of the weights' few operations as the sum of
// squares shows it.
constexpr double power_bound = 3 * std::numeric_limits<double>::epsilon();

TEST(EqualPower, KeepsThePowerOfTwoComplementaryGainsOnADenseGrid)
{
    constexpr int steps = 1 << 20;
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double g = static_cast<double>(i) / steps;
        const double a = lanepick_equal_power(g), b = lanepick_equal_power(1.0 - g);
        worst = std::max(worst, std::fabs(a * a + b * b - 1.0));
    }
    EXPECT_LE(worst, power_bound);
}

TEST(EqualPower, RisesFromZeroToOneWithoutAStepBack)
{
    constexpr int steps = 1 << 20;
    double previous = lanepick_equal_power(0.0);
    for (int i = 1; i <= steps; ++i) {
        const double w = lanepick_equal_power(static_cast<double>(i) / steps);
        ASSERT_GE(w, previous) << "at step " << i;
        ASSERT_LE(w, 1.0);
        previous = w;
    }
}

TEST(EqualPower, EdgesAndValuesOutsideTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        double gain;
        double weight;
    };
    const Row rows[] = {
        {"0 gives 0", 0.0, 0.0},
        {"1 gives 1", 1.0, 1.0},
        {"-0.0 gives +0.0", -0.0, 0.0},
        {"a ramp's end a hair below 0", -7.503546395337679e-15, 0.0},
        {"a ramp's end a hair above 1", 1.0000000000000075, 1.0},
        {"far below", -inf, 0.0},
        {"far above", inf, 1.0},
        {"NaN counts as 0", nan, 0.0},
    };
    for (const Row &row : rows) {
        const double w = lanepick_equal_power(row.gain);
        EXPECT_TRUE(same_bits(w, row.weight)) << row.name << ": " << w;
    }
}

// The mixing code shapes two slots' gains at once; each of the two must give
// the scalar function's bits, edges and values outside the range included.
TEST(EqualPower, ShapesAPairOfGainsWithTheBitsOfEachAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0,
                            -0.0,
                            1.0,
                            -7.503546395337679e-15,
                            1.0000000000000075,
                            -inf,
                            inf,
                            nan,
                            0.5,
                            std::numeric_limits<double>::denorm_min()};
    for (double a : edges)
        for (double b : edges) {
            const lanepick_gain_pair w = lanepick_equal_power_pair(lanepick_gain_pair{a, b});
            EXPECT_TRUE(same_bits(w[0], lanepick_equal_power(a))) << a << " beside " << b;
            EXPECT_TRUE(same_bits(w[1], lanepick_equal_power(b))) << b << " beside " << a;
        }
    constexpr int steps = 1 << 20;
    for (int i = 0; i <= steps; ++i) {
        const double g = static_cast<double>(i) / steps;
        const lanepick_gain_pair w = lanepick_equal_power_pair(lanepick_gain_pair{g, 1.0 - g});
        ASSERT_TRUE(same_bits(w[0], lanepick_equal_power(g))) << g;
        ASSERT_TRUE(same_bits(w[1], lanepick_equal_power(1.0 - g))) << 1.0 - g;
    }
}

TEST(EqualPower, LiesAboveTheLinearCurveAndMeetsItAtTheEnds)
{
    // Halfway each of two inputs carries the square root of one half.
    EXPECT_NEAR(lanepick_equal_power(0.5), std::sqrt(0.5), 2e-16);
    constexpr int steps = 1 << 16;
    for (int i = 1; i < steps; ++i) {
        const double g = static_cast<double>(i) / steps;
        ASSERT_GT(lanepick_equal_power(g), g) << g;
    }
}

} // namespace
