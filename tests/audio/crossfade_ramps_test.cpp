// Crossfade ramps: the two halves of a start, the per-sample mix, and the
// ramp length, against the worked tables bit for bit.
#include <cstdint>
#include <limits>

#include "audio/instance.h"

using lanepick_test::same_bits;

namespace {

// An instance of three inputs whose slots are driven by hand, as the audio
// thread drives them, at 44.1 samples per millisecond.
class Ramps : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = lanepick_test::make_instance(3);
        x = box.get();
        x->samples_per_ms = 44.1;
        x->input_offset = 1;
    }

    void start(int32_t from, int32_t to, double ramptime)
    {
        lanepick_start_crossfade(x, from, to, lanepick_ramp_length(x->samples_per_ms, ramptime));
    }

    // Mixes one sample of constant inputs a, b and c.
    bool mix(double *out, double a = 1.0, double b = 1.0, double c = 1.0)
    {
        double control = 0.0;
        double *ins[] = {&control, &a, &b, &c};
        return lanepick_mix_ramps(x, ins, 4, 0, out);
    }

    lanepick_ramp &slot(int k) { return x->ramps[k]; }

    lanepick_test::Instance box;
    lanepick_object *x = nullptr;
};

TEST_F(Ramps, FourSampleCrossfadeFollowsTheWorkedTable)
{
    const double a = 0.3, b = 0.7;
    start(1, 2, 0.1);
    struct Row {
        const char *name;
        double gain0, gain1;
    };
    const Row rows[] = {
        {"sample 0 carries the old input alone", 1.0, 0.0},
        {"sample 1", 0.75, 0.25},
        {"sample 2", 0.5, 0.5},
        {"sample 3", 0.25, 0.75},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(same_bits(slot(0).gain, row.gain0));
        EXPECT_TRUE(same_bits(slot(1).gain, row.gain1));
        double out = -1.0;
        ASSERT_TRUE(mix(&out, a, b));
        EXPECT_TRUE(same_bits(out, (0.0 + row.gain0 * a) + row.gain1 * b));
    }
    double out = -1.0;
    EXPECT_FALSE(mix(&out, a, b)) << "from sample 4 on no slot ramps";
    EXPECT_EQ(out, -1.0);
    EXPECT_EQ(slot(0).steps_left, 0);
    EXPECT_EQ(slot(1).steps_left, 0);
    EXPECT_TRUE(same_bits(slot(0).gain, 0.0));
    EXPECT_TRUE(same_bits(slot(1).gain, 1.0));
}

TEST_F(Ramps, EndGainsCarryTheRoundingOfRepeatedAddition)
{
    struct Row {
        double ramptime;
        int32_t n;
        double out_increment, out_end, in_increment, in_end;
    };
    const Row rows[] = {
        {0.07, 3, -0.3333333333333333, 1.1102230246251565e-16, 0.3333333333333333, 1.0},
        {0.23, 10, -0.1, 1.3877787807814457e-16, 0.1, 0.9999999999999999},
        {10, 441, -0.0022675736961451248, -7.503546395337679e-15, 0.0022675736961451248, 1.0000000000000075},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ramptime);
        box = lanepick_test::make_instance(3);
        x = box.get();
        x->samples_per_ms = 44.1;
        x->input_offset = 1;
        ASSERT_EQ(lanepick_ramp_length(44.1, row.ramptime), row.n);
        start(1, 2, row.ramptime);
        EXPECT_TRUE(same_bits(slot(0).increment, row.out_increment));
        EXPECT_TRUE(same_bits(slot(1).increment, row.in_increment));
        double out;
        for (int32_t i = 0; i < row.n; ++i) ASSERT_TRUE(mix(&out));
        EXPECT_FALSE(mix(&out));
        EXPECT_TRUE(same_bits(slot(0).gain, row.out_end)) << slot(0).gain;
        EXPECT_TRUE(same_bits(slot(1).gain, row.in_end)) << slot(1).gain;
    }
}

TEST_F(Ramps, ThreeSampleRampUsesTheListedGains)
{
    start(1, 2, 0.07);
    const double fading_out[] = {1.0, 0.6666666666666667, 0.3333333333333334};
    const double fading_in[] = {0.0, 0.3333333333333333, 0.6666666666666666};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(same_bits(slot(0).gain, fading_out[i])) << i;
        EXPECT_TRUE(same_bits(slot(1).gain, fading_in[i])) << i;
        double out;
        mix(&out);
    }
}

TEST_F(Ramps, ChangeInTheMiddleOfARampGoesOnFromTheGainReached)
{
    double out;
    start(1, 2, 0.1);
    mix(&out);
    mix(&out);
    start(2, 3, 0.1);
    EXPECT_TRUE(same_bits(slot(1).increment, -0.125));
    EXPECT_TRUE(same_bits(slot(2).increment, 0.25));
    struct Row {
        double gain0, gain1, gain2; // -1: idle
        double summed;
    };
    const Row rows[] = {
        {0.5, 0.5, 0.0, 1.0},
        {0.25, 0.375, 0.25, 0.875},
        {-1, 0.25, 0.5, 0.75},
        {-1, 0.125, 0.75, 0.875},
    };
    for (const Row &row : rows) {
        const double gains[] = {row.gain0, row.gain1, row.gain2};
        for (int k = 0; k < 3; ++k) {
            if (gains[k] < 0)
                EXPECT_EQ(slot(k).steps_left, 0) << "slot " << k;
            else
                EXPECT_TRUE(same_bits(slot(k).gain, gains[k])) << "slot " << k << " " << slot(k).gain;
        }
        ASSERT_TRUE(mix(&out));
        EXPECT_TRUE(same_bits(out, row.summed));
    }
    EXPECT_FALSE(mix(&out)) << "then input 3 alone, written by the perform routine";
}

TEST_F(Ramps, ChangeBackReversesBothSlotsAndKeepsTheSummedGain)
{
    double out;
    start(1, 2, 0.1);
    mix(&out);
    mix(&out);
    start(2, 1, 0.1);
    EXPECT_TRUE(same_bits(slot(0).increment, 0.125));
    EXPECT_TRUE(same_bits(slot(1).increment, -0.125));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(mix(&out));
        EXPECT_TRUE(same_bits(out, 1.0)) << i;
    }
    EXPECT_FALSE(mix(&out));
    EXPECT_TRUE(same_bits(slot(0).gain, 1.0));
}

TEST_F(Ramps, StartsThatLeaveSlotsAlone)
{
    start(2, 2, 0.1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(slot(k).steps_left, 0) << "the same selection restarts nothing";

    start(0, 2, 0.1);
    EXPECT_EQ(slot(0).steps_left, 0) << "from off only the new slot ramps";
    EXPECT_EQ(slot(1).steps_left, 4);
    EXPECT_TRUE(same_bits(slot(1).gain, 0.0));

    start(2, 0, 0.1);
    EXPECT_EQ(slot(1).steps_left, 4) << "to off only the old slot ramps, from the gain it had";
    EXPECT_TRUE(same_bits(slot(1).gain, 0.0));
    EXPECT_EQ(slot(2).steps_left, 0);
}

TEST_F(Ramps, ZeroLengthStartSilencesItsSlotsWhileOthersFinish)
{
    double out;
    start(1, 2, 0.1);
    mix(&out);
    start(2, 3, 0.02); // 0.882 samples: no ramp
    EXPECT_EQ(slot(1).steps_left, 0);
    EXPECT_EQ(slot(2).steps_left, 0);
    EXPECT_EQ(slot(0).steps_left, 3) << "slot 0 goes on with its own fade";
    ASSERT_TRUE(mix(&out, 1.0, 5.0, 7.0));
    EXPECT_TRUE(same_bits(out, 0.75)) << "the ramping slot alone is heard";
}

TEST_F(Ramps, OneSampleRampPlaysTheOldInputOnce)
{
    start(1, 2, 0.0227); // 1.00107 samples
    double out;
    ASSERT_TRUE(mix(&out, 0.3, 0.7));
    EXPECT_TRUE(same_bits(out, 0.3));
    EXPECT_FALSE(mix(&out, 0.3, 0.7));
}

TEST_F(Ramps, IdleSlotsAddNothingWhateverGainTheyKept)
{
    slot(2).gain = 5.0;
    slot(2).increment = 1.0;
    start(0, 1, 0.1);
    double out;
    ASSERT_TRUE(mix(&out, 1.0, 1.0, 100.0));
    EXPECT_TRUE(same_bits(out, 0.0));
    EXPECT_TRUE(same_bits(slot(2).gain, 5.0));
}

TEST_F(Ramps, MixingWithNoDeliveredInputWritesNothing)
{
    start(1, 2, 0.1);
    double control = 0.0;
    double *ins[] = {&control};
    for (int32_t input_count : {1, 0, -3}) {
        double out = -1.0;
        EXPECT_FALSE(lanepick_mix_ramps(x, ins, input_count, 0, &out)) << input_count;
        EXPECT_EQ(out, -1.0);
    }
    EXPECT_EQ(slot(0).steps_left, 4);
}

TEST_F(Ramps, StartsNeverReachPastTheSlotArray)
{
    start(1, 7, 0.1);
    EXPECT_EQ(slot(0).steps_left, 4) << "the half that has a slot still starts";
    start(9, 2, 0.1);
    EXPECT_EQ(slot(1).steps_left, 4);
}

TEST(RampLength, ProductIsTruncatedAndHeldInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        double samples_per_ms, ramptime;
        int32_t n;
    };
    const Row rows[] = {
        {"0.1 ms at 44.1 kHz", 44.1, 0.1, 4},
        {"20 ms at 48 kHz", 48.0, 20.0, 960},
        {"below one sample", 44.1, 0.02, 0},
        {"just above one sample", 44.1, 0.0227, 1},
        {"zero", 44.1, 0.0, 0},
        {"negative ramptime", 44.1, -5.0, 0},
        {"NaN ramptime", 44.1, nan, 0},
        {"before the first DSP setup", 0.0, 20.0, 0},
        {"no DSP setup and an infinite ramptime", 0.0, inf, 0},
        {"largest that fits", 1.0, 2147483647.0, INT32_MAX},
        {"2^31 is held", 1.0, 2147483648.0, INT32_MAX},
        {"13.5 hours at 44.1 kHz", 44.1, 48695775.0, INT32_MAX},
        {"just under that", 44.1, 48695774.0, 2147483633},
        {"infinite ramptime", 44.1, inf, INT32_MAX},
        {"negative infinity", 44.1, -inf, 0},
    };
    for (const Row &row : rows) EXPECT_EQ(lanepick_ramp_length(row.samples_per_ms, row.ramptime), row.n) << row.name;
}

} // namespace
