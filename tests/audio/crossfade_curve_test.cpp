// The crossfade curves through the host: the level of two unrelated sounds
// across a fade, a fade reversed mid-way, the curve changed while a fade
// runs, and the linear curve, the default, left exactly as it was.
#include <cmath>
#include <cstdint>

#include "lanepick/audio/curve.h"
#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;
using lanepick_test::Rig;
using lanepick_test::same_bits;

namespace {

// Independent white noise on every input, from a hash of input and frame.
double noise(int k, long t)
{
    uint64_t h = (static_cast<uint64_t>(t) << 8) ^ static_cast<uint64_t>(k);
    h ^= h >> 33, h *= 0xff51afd7ed558ccdULL, h ^= h >> 33, h *= 0xc4ceb9fe1a85ec53ULL, h ^= h >> 33;
    return static_cast<double>(h >> 11) / 4503599627370496.0 - 1.0; // uniform in [-1, 1)
}

double level_db(const std::vector<double> &v, size_t from, size_t n)
{
    double sum = 0.0;
    for (size_t i = from; i < from + n; ++i) sum += v[i] * v[i];
    return 10.0 * std::log10(sum / static_cast<double>(n));
}

class CrossfadeCurve : public lanepick_test::HostTest {};

// A fade of 4 s at 48 kHz between two noises; the level over 100 ms around
// its middle against the level over the 100 ms before it.
TEST_F(CrossfadeCurve, EqualPowerKeepsTheLevelOfUnrelatedSoundsThroughTheFade)
{
    struct Row {
        const char *curve;
        double lowest_db, highest_db;
    };
    const Row rows[] = {
        {"@curve 1", -0.2, 0.2}, {"@curve 0", -3.3, -2.7}, // linear: the 3 dB dip in power at half gain
    };
    constexpr double rate = 48000.0;
    constexpr long fade = 192000, window = 4800, before = 48000;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.curve);
        Box box = make_box(std::string("lanepick~ 2 1 @ramptime 4000 ") + row.curve);
        Rig rig(box.get(), 2, rate, 4800, noise);
        std::vector<double> out;
        auto run = [&](long frames) {
            for (long done = 0; done < frames; done += 4800) {
                const std::vector<double> v = rig.tick(4800);
                out.insert(out.end(), v.begin(), v.end());
            }
        };
        run(before);
        standin::box_send(box.get(), "int 2");
        run(fade);
        const double steady = level_db(out, before - window, window);
        const double middle = level_db(out, before + fade / 2 - window / 2, window);
        EXPECT_GE(middle - steady, row.lowest_db) << middle - steady;
        EXPECT_LE(middle - steady, row.highest_db) << middle - steady;
    }
}

// Input 1 at 1.0, input 2 silent: the output is input 1's weight.
double first_only(int k, long)
{
    return k == 1 ? 1.0 : 0.0;
}

TEST_F(CrossfadeCurve, AFadeReversedMidWayGoesOnFromWhereItsWeightStood)
{
    // 40 kHz: 0.2 ms is 8 samples. Away from input 1 for 4 samples, then back.
    Box box = make_box("lanepick~ 2 1 @ramptime 0.2 @curve 1");
    Rig rig(box.get(), 2, 40000.0, 4, first_only);
    standin::box_send(box.get(), "int 2");
    const std::vector<double> away = rig.tick(4);
    standin::box_send(box.get(), "int 1");
    std::vector<double> back = rig.tick(4);
    for (int i = 0; i < 2; ++i) {
        const std::vector<double> more = rig.tick(4);
        back.insert(back.end(), more.begin(), more.end());
    }

    // Away: gains 1, 7/8, 6/8, 5/8. Back: from 4/8 to 1 in 8 steps of 1/16.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(same_bits(away[i], lanepick_equal_power(1.0 - i * 0.125))) << "away, sample " << i;
    double gain = 0.5;
    for (int i = 0; i < 8; ++i, gain += 0.0625)
        EXPECT_TRUE(same_bits(back[i], lanepick_equal_power(gain))) << "back, sample " << i << ": " << back[i];
    for (int i = 8; i < 12; ++i) EXPECT_EQ(back[i], 1.0) << "input 1 alone again";
    EXPECT_LT(away[3] - back[0], lanepick_equal_power(0.625) - lanepick_equal_power(0.5) + 1e-15)
        << "the reversal moves the weight by no more than one step";
}

TEST_F(CrossfadeCurve, ACurveChangedWhileAFadeRunsShapesTheRestOfIt)
{
    Box box = make_box("lanepick~ 2 1 @ramptime 0.2");
    Rig rig(box.get(), 2, 40000.0, 4, first_only);
    standin::box_send(box.get(), "int 2");
    const std::vector<double> linear = rig.tick(4);
    standin::box_send(box.get(), "curve 1");
    const std::vector<double> shaped = rig.tick(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(same_bits(linear[i], 1.0 - i * 0.125)) << "sample " << i;
        EXPECT_TRUE(same_bits(shaped[i], lanepick_equal_power(0.5 - i * 0.125))) << "sample " << i + 4;
    }
}

// Out-of-range curves count as the nearest: every linear render has the bits
// of a box without the attribute, and every equal-power one those of curve 1.
TEST_F(CrossfadeCurve, CurvesOutOfRangeCountAsTheNearestAndLinearIsTheDefault)
{
    auto render = [](const std::string &attributes) {
        Box box = make_box("lanepick~ 3 1 @ramptime 1 " + attributes);
        Rig rig(box.get(), 3, 44100.0, 64, noise);
        std::vector<double> out;
        for (const char *message : {"int 2", "int 3", "int 1", "int 0"}) {
            standin::box_send(box.get(), message);
            const std::vector<double> v = rig.tick(40);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    };
    const std::vector<double> plain = render(""), equal_power = render("@curve 1");
    struct Row {
        const char *attributes;
        const std::vector<double> *expected;
    };
    const Row rows[] = {
        {"@curve 0", &plain},       {"@curve -3", &plain},         {"@curve 0.9", &plain},
        {"@curve 2", &equal_power}, {"@curve 1000", &equal_power},
    };
    for (const Row &row : rows) {
        const std::vector<double> out = render(row.attributes);
        ASSERT_EQ(out.size(), row.expected->size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(same_bits(out[i], (*row.expected)[i])) << row.attributes << ", sample " << i;
    }
    bool differs = false;
    for (size_t i = 0; i < plain.size(); ++i) differs |= !same_bits(plain[i], equal_power[i]);
    EXPECT_TRUE(differs) << "the two curves sound different";
}

} // namespace
