// The message-controlled perform routine: the worked example, silence and
// bounds, vector splits and in-place processing. The chunked mix meets the
// per-sample rule in perform_matches_reference_test.
#include <random>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;
using lanepick_test::Rig;
using lanepick_test::same_bits;

namespace {

// Each input holds a constant power of two, so products with quarter-step gains and their sums are
// exact and same_bits can compare them. k counts from 1.
double levels(int k, long)
{
    const double values[] = {1.0, 0.5, 0.25, 0.125};
    return values[(k - 1) % 4];
}

// A wandering signal, different for every input, so that mixes show errors.
double wandering(int k, long t)
{
    // The value depends on k and t alone, so renders cut into different vectors read the same
    // samples.
    return std::sin(0.01 * t * k + k) + 0.001 * k;
}

class PerformControl : public lanepick_test::HostTest {};

// 40 kHz makes 0.1 ms exactly 4 samples.
constexpr double rate_4_per_tenth_ms = 40000.0;

TEST_F(PerformControl, CrossfadeOfTheWorkedExample)
{
    Box box = make_box("lanepick~ 3 1");
    Rig rig(box.get(), 3, rate_4_per_tenth_ms, 64, levels);
    standin::box_send(box.get(), "ramp 0.1");
    standin::box_send(box.get(), "int 2");
    const std::vector<double> out = rig.tick(6);
    // Slot 0's gain goes 1, 0.75, 0.5, 0.25, 0 while slot 1's rises from 0 to 1, so sample 1 is
    // 1.0 * 0.75 + 0.5 * 0.25 = 0.875. The first sample still has the old gains; the new input
    // stands alone from sample 4.
    const double expected[] = {1.0, 0.875, 0.75, 0.625, 0.5, 0.5};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(out[i], expected[i])) << "sample " << i << ": " << out[i];
    EXPECT_EQ(box->ramps[0].steps_left, 0);
    EXPECT_EQ(box->ramps[1].steps_left, 0);
    EXPECT_TRUE(same_bits(box->ramps[0].gain, 0.0));
    EXPECT_TRUE(same_bits(box->ramps[1].gain, 1.0));
    EXPECT_TRUE(same_bits(rig.tick(3)[2], 0.5));
}

TEST_F(PerformControl, SelectionWithoutRampsIsTheInputOrSilence)
{
    struct Row {
        const char *name;
        const char *box;
        int channels; // delivered inputs
        int32_t selected;
        double expected;
    };
    // A selection within the box's inputs but above the delivered ones gives silence: with four
    // inputs and two delivered, 2 is heard at 0.5 and 3 is not.
    const Row rows[] = {
        {"off", "lanepick~ 3", 3, 0, 0.0},
        {"input 2", "lanepick~ 3", 3, 2, 0.5},
        {"the last delivered input", "mcs.lanepick~ 4", 2, 2, 0.5},
        {"above the delivered inputs", "mcs.lanepick~ 4", 2, 3, 0.0},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        Rig rig(box.get(), row.channels, 44100.0, 16, levels);
        standin::box_send(box.get(), "int " + std::to_string(row.selected));
        for (double v : rig.tick(16)) EXPECT_TRUE(same_bits(v, row.expected)) << row.name << ": " << v;
    }
}

TEST_F(PerformControl, AnotherInputsFadeIsHeardAloneUntilItEnds)
{
    Box box = make_box("lanepick~ 3 1");
    Rig rig(box.get(), 3, rate_4_per_tenth_ms, 64, levels);
    standin::box_send(box.get(), "ramp 0.1");
    standin::box_send(box.get(), "int 0"); // input 1 fades out
    standin::box_send(box.get(), "ramp 0");
    standin::box_send(box.get(), "int 3"); // no crossfade: input 3's slot stays idle
    const std::vector<double> out = rig.tick(6);
    // Samples 0 to 3 are input 1 alone at falling gain. Input 3 is already selected, but it is not
    // added while another slot ramps: sample 2 is 0.5, not 0.5 + 0.25. From sample 4 on, the 0.25
    // is input 3 at its own level.
    const double expected[] = {1.0, 0.75, 0.5, 0.25, 0.25, 0.25};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(out[i], expected[i])) << "sample " << i << ": " << out[i];
}

TEST_F(PerformControl, CallsWithNothingToDo)
{
    Box box = make_box("lanepick~ 2 1");
    Rig rig(box.get(), 2, rate_4_per_tenth_ms, 8, levels);
    standin::box_send(box.get(), "ramp 0.1");
    standin::box_send(box.get(), "int 2");
    rig.tick(1);
    // One sample into a four-sample fade the slots are still ramping, so an unwanted advance in
    // the calls below would show in steps_left.
    const lanepick_ramp before = box->ramps[0];

    double a[8] = {1, 1, 1, 1, 1, 1, 1, 1}, b[8] = {2, 2, 2, 2, 2, 2, 2, 2}, control[8] = {};
    // The -1 marks samples that were not written; starting from 0 they would look like silence.
    double out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    double *ins[] = {control, a, b};
    double *outs[] = {out};
    lanepick_perform_control(box.get(), nullptr, ins, 3, outs, 1, 0, 0, nullptr);
    EXPECT_EQ(out[0], -1.0) << "no frames: nothing written";
    EXPECT_EQ(box->ramps[0].steps_left, before.steps_left) << "no frames: no slot advances";

    // One vector is the control alone, which leaves no audio input. The output is still filled
    // with zeros, although a fade is under way.
    lanepick_perform_control(box.get(), nullptr, ins, 1, outs, 1, 8, 0, nullptr);
    for (double v : out) EXPECT_TRUE(same_bits(v, 0.0)) << "no delivered input: silence";
    EXPECT_EQ(box->ramps[0].steps_left, before.steps_left) << "no delivered input: no slot visited";
}

// Changes at fixed frames, one at the very next frame and two at one frame.
const lanepick_test::Score score = {"lanepick~ 4 1 @ramptime 7",
                                    4,
                                    44100.0,
                                    wandering,
                                    {{0, "int 3"},
                                     {100, "int 2"},
                                     {250, "int 4"},
                                     {251, "int 1"},
                                     {700, "ramp 2"},
                                     {700, "next"},
                                     {900, "int 0"},
                                     {1300, "ramp 0"},
                                     {1300, "int 2"}},
                                    {}};

TEST_F(PerformControl, OutputDoesNotDependOnVectorsOrInPlaceProcessing)
{
    const auto size = [](int n) { return [n](std::mt19937 &) { return n; }; };
    // The sizes are drawn from the generator passed in, so a row's seed fixes its splits.
    const auto up_to = [](int n) {
        return [n](std::mt19937 &r) { return std::uniform_int_distribution<int>(1, n)(r); };
    };
    // A ramp of 7 ms is about 309 samples at 44.1 kHz, so the changes at 100, 250 and 251 land
    // inside running fades, and the splits cut through them.
    const std::vector<double> whole = lanepick_test::render(score, 1600, size(256), 0);
    struct Row {
        const char *name;
        std::function<int(std::mt19937 &)> split;
        unsigned seed;
        int inplace;
    };
    // The in-place rows repeat the sizes and seed of "random sizes up to 100", so a failure in
    // them alone points at the output overwriting a vector still to be read.
    const Row rows[] = {
        {"64 frames", size(64), 0, -1},
        {"1 frame", size(1), 0, -1},
        {"odd sizes", size(37), 0, -1},
        {"random sizes", up_to(256), 11, -1},
        {"random sizes up to 100", up_to(100), 5, -1},
        {"on the control vector", up_to(100), 5, 0},
        {"on input 1", up_to(100), 5, 1},
        {"on input 3", up_to(100), 5, 3},
        {"on input 4", up_to(100), 5, 4},
    };
    for (const Row &row : rows)
        EXPECT_EQ(lanepick_test::first_difference(lanepick_test::render(score, 1600, row.split, row.seed, row.inplace),
                                                  whole),
                  "")
            << row.name;
}

} // namespace
