// The signal-controlled perform routine: direct selection and step mode
// sample by sample, crossfades it starts itself, state kept across vectors
// and DSP setups, and the bounds of what the host delivers.
#include <cmath>
#include <limits>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;
using lanepick_test::same_bits;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// 40 kHz makes ramptime 0.1 exactly 4 samples.
constexpr double rate = 40000.0;

// Input k is the constant 10 * k, so an output value names the input heard, and a mix shows its
// gains: 12.5 is three quarters of input 1 and one quarter of input 2.
double tens(int k, long)
{
    return 10.0 * k;
}

// A box whose control inlet carries a signal that the test writes.
struct SignalRig : lanepick_test::Rig {
    // There is one control channel unless a test asks for more. The fixed rate is what makes the
    // fades in the expected values four samples long.
    SignalRig(lanepick_object *box, int inputs, int control_channels = 1, lanepick_test::Signal s = tens)
        : Rig(box, inputs, rate, 256, std::move(s), control_channels)
    {
    }
};

class PerformSignal : public lanepick_test::HostTest {};

TEST_F(PerformSignal, StepModeFollowsTheWorkedTable)
{
    Box box = make_box("lanepick~ 3 @stepmode 1");
    SignalRig rig(box.get(), 3);
    // Each change of the integer part steps to the next input, whatever the new value is: 2.0 to
    // 2.7 is no change, 7.0 steps to input 3, and -1.0 steps past the last input back to 1. A 0 is
    // silent and clears the count, so the 5.0 after it gives input 1, not 3. The first NaN is a
    // change, the second is not.
    const double control[] = {0.0, 0.5, 1.0, 1.0, 2.0, 2.7, 7.0, -1.0, -1.0, 5.0, 0.0, 5.0, nan, nan, 3.0};
    const double expected[] = {0.0, 0.0, 10, 10, 20, 20, 30, 10, 10, 20, 0.0, 10, 20, 20, 30};
    const std::vector<double> out = rig.play(std::vector<double>(std::begin(control), std::end(control)));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_TRUE(same_bits(out[i], expected[i])) << "frame " << i;
    // Lanes count from 0, so lane 2 is input 3, while last_control and step_count count from 1.
    EXPECT_EQ(box->last_lane, 2);
    EXPECT_EQ(box->last_control, 3);
    EXPECT_EQ(box->step_count, 3);

    // The second call goes on from the stored state: 3.0 equals the last control, so the count
    // stays at 3 until the 0 clears it.
    const std::vector<double> next = rig.play({3.0, 3.0, 0.0, 1.0});
    EXPECT_EQ(next, (std::vector<double>{30, 30, 0.0, 10}));
}

TEST_F(PerformSignal, FirstCallAfterSetupStartsFromInputOne)
{
    struct Row {
        const char *name;
        double control;
        std::vector<double> expected;
    };
    // Before its first control sample the routine stands on input 1 at full gain, so any other
    // value starts a fade from there. For a steady 3, each of the four steps adds (30 - 10) / 4 =
    // 5.
    const Row rows[] = {
        {"steady 0 fades input 1 out", 0.0, {10, 7.5, 5, 2.5, 0, 0}},
        {"steady 1 changes nothing", 1.0, {10, 10, 10, 10, 10, 10}},
        {"steady 3 fades from input 1 to 3", 3.0, {10, 15, 20, 25, 30, 30}},
    };
    // Each row needs a new box, since the state right after the first setup is what it tests.
    for (const Row &row : rows) {
        Box box = make_box("lanepick~ 3 @ramptime 0.1");
        SignalRig rig(box.get(), 3);
        EXPECT_EQ(rig.play(std::vector<double>(6, row.control)), row.expected) << row.name;
    }
}

TEST_F(PerformSignal, DirectSelectionByTheIntegerPart)
{
    struct Row {
        double control;
        double expected; // with inputs 10, 20, 30
    };
    // Fractions are cut toward zero, so -0.5 and 0.999 both select 0. A value above the inputs
    // selects the last one as long as it fits 32 bits: 2147483647 gives input 3, but 1e10,
    // infinity and NaN give silence.
    const Row rows[] = {
        {2.9, 20},  {-0.5, 0.0}, {0.999, 0.0},         {5.0, 30}, {2147483647.0, 30}, {1e10, 0.0}, {inf, 0.0},
        {nan, 0.0}, {-inf, 0.0}, {-2147483648.0, 0.0}, {1.0, 10}, {3.0, 30},
    };
    // One box can serve all rows because without a ramptime nothing of an earlier selection is
    // left in the next frame.
    Box box = make_box("lanepick~ 3");
    SignalRig rig(box.get(), 3);
    for (const Row &row : rows) EXPECT_EQ(rig.play({row.control})[0], row.expected) << "control " << row.control;
}

TEST_F(PerformSignal, ChangesSwitchAtTheirSampleOrFadeFromIt)
{
    struct Row {
        const char *name;
        const char *box;
        std::vector<double> control;
        std::vector<double> expected;
    };
    // In the mid-fade row the change back at frame 4 finds both gains at 0.5. The new fade again
    // takes four samples, so each gain moves by 0.125: frame 5 is 10 * 0.625 + 20 * 0.375 = 13.75.
    // In the NaN row, comparing the raw doubles would step at every frame, because NaN never
    // equals itself.
    const Row rows[] = {
        {"ramptime 0 switches at the sample", "lanepick~ 3", {1, 1, 2, 2, 3}, {10, 10, 20, 20, 30}},
        {"a steady control lets the last fade end",
         "lanepick~ 3 @ramptime 0.1",
         {2, 2, 2, 2, 2, 2},
         {10, 12.5, 15, 17.5, 20, 20}},
        {"a change mid-fade goes on from the gains reached",
         "lanepick~ 3 @ramptime 0.1",
         {1, 1, 2, 2, 1, 1, 1, 1, 1},
         {10, 10, 10, 12.5, 15, 13.75, 12.5, 11.25, 10}},
        {"step mode counts a run of NaN once", "lanepick~ 3 @stepmode 1", {1, nan, nan, nan}, {10, 20, 20, 20}},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        SignalRig rig(box.get(), 3);
        EXPECT_EQ(rig.play(row.control), row.expected) << row.name;
    }
}

TEST_F(PerformSignal, AControlAboveTheInputsIsStoredAsTheLast)
{
    Box box = make_box("lanepick~ 3");
    SignalRig rig(box.get(), 3);
    // Direct selection limits the value to the number of inputs before storing it, so 5 and 4 both
    // become 3. Step mode later compares with this stored value, not with the signal's own.
    EXPECT_EQ(rig.play({5.0, 4.0}), (std::vector<double>{30, 30}));
    EXPECT_EQ(box->last_control, 3);
    standin::box_send(box.get(), "stepmode 1");
    EXPECT_EQ(rig.play({4.0})[0], 10) << "4 differs from the stored 3: the count moves on from 0 to 1";
}

TEST_F(PerformSignal, StepModeSwitchedOnOverASteadyControl)
{
    Box box = make_box("lanepick~ 3");
    SignalRig rig(box.get(), 3);
    EXPECT_EQ(rig.play({2.0}), std::vector<double>{20});
    standin::box_send(box.get(), "stepmode 1");
    // Direct selection leaves the count at 0, which names no input. The unchanged 2.0 is therefore
    // raised to count 1 and gives 10, and 3.0 steps to count 2 and gives 20.
    EXPECT_EQ(rig.play({2.0, 3.0}), (std::vector<double>{10, 20})) << "unchanged raises the count to 1, a change steps";
    standin::box_send(box.get(), "stepmode 0");
    EXPECT_EQ(rig.play({3.0}), std::vector<double>{30});
    EXPECT_EQ(box->step_count, 2) << "the count waits for a return to step mode";
}

TEST_F(PerformSignal, TheSignalMemorySurvivesADspSetup)
{
    Box box = make_box("lanepick~ 4 @stepmode 1");
    SignalRig rig(box.get(), 4);
    EXPECT_EQ(rig.play({1.0, 2.0}), (std::vector<double>{10, 20}));
    // A setup with the control still connected must keep all three fields. If last_control were
    // cleared, the 2.0 below would count as a change and give 30 instead of 20.
    rig.chain.build(rate, 256);
    EXPECT_EQ(box->last_lane, 1);
    EXPECT_EQ(box->last_control, 2);
    EXPECT_EQ(box->step_count, 2);
    EXPECT_EQ(rig.play({2.0, 3.0}), (std::vector<double>{20, 30})) << "2 again steps nothing, 3 steps on";
}

TEST_F(PerformSignal, AControlConnectedAgainCountsItsFirstValueAsAChange)
{
    Box box = make_box("lanepick~ 4 @stepmode 1");
    SignalRig rig(box.get(), 4);
    EXPECT_EQ(rig.play({1.0, 2.0}), (std::vector<double>{10, 20}));
    // Taking the control away and bringing it back resets the lane and the last control but keeps
    // the count. The 2.0 below then steps the count from 2 to 3.
    rig.chain.set_inlet_channels(box.get(), 0, 0);
    rig.chain.set_inlet_channels(box.get(), 0, 1);
    EXPECT_EQ(box->last_lane, -1) << "from the message selection, off";
    EXPECT_EQ(box->last_control, 0);
    EXPECT_EQ(box->step_count, 2);
    EXPECT_EQ(rig.play({2.0})[0], 30) << "the last control is 0, so 2 is a change";
}

TEST_F(PerformSignal, MessagesAreStoredButNotHeard)
{
    Box box = make_box("lanepick~ 3 2 @ramptime 0.1");
    SignalRig rig(box.get(), 3);
    rig.play({1.0, 1.0});
    // From 3, the last input, next wraps to 1, which is the value selected holds at the end.
    standin::box_send(box.get(), "int 3");
    standin::box_send(box.get(), "next");
    EXPECT_EQ(rig.play({1.0, 1.0, 1.0}), (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(box->selected, 1);
    EXPECT_EQ(standin::notification_count(box.get(), "connectionschanged"), 3u) << "the routine itself never notifies";
    // A fade lasts four samples here and only three frames were played since the messages, so one
    // that they had started would still be running.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(box->ramps[k].steps_left, 0) << "no message started a fade";
}

TEST_F(PerformSignal, OnlyTheFirstControlChannelSelects)
{
    Box box = make_box("mcs.lanepick~ 3");
    SignalRig rig(box.get(), 3, 2);
    EXPECT_EQ(box->input_offset, 2);
    // The second control channel asks for 3, 2, 1. At frame 0 the two channels disagree, so
    // hearing 20 and not 30 shows which one selects.
    for (int i = 0; i < 3; ++i) rig.chain.input(box.get(), 1)[i] = 3.0 - i;
    EXPECT_EQ(rig.play({2.0, 2.0, 1.0}), (std::vector<double>{20, 20, 10}));
}

TEST_F(PerformSignal, ARetainedCountPastTheDeliveredInputsStartsAgainAtOne)
{
    Box box = make_box("mcs.lanepick~ 4 @stepmode 1");
    SignalRig rig(box.get(), 4);
    EXPECT_EQ(rig.play({1, 2, 3, 4}), (std::vector<double>{10, 20, 30, 40}));
    standin::box_send(box.get(), "stepmode 0");
    rig.chain.set_inlet_channels(box.get(), 1, 2); // now two inputs, DSP set up again
    // The rig keeps its own input count, which has to follow the chain's.
    rig.inputs = 2;
    EXPECT_EQ(rig.play({1.0}), std::vector<double>{10});
    standin::box_send(box.get(), "stepmode 1");
    EXPECT_EQ(box->step_count, 4);
    // The control stays at 1, so no change moves the count. It goes from 4 to 1 only because 4 is
    // above the two delivered inputs.
    EXPECT_EQ(rig.play({1.0, 1.0}), (std::vector<double>{10, 10}));
    EXPECT_EQ(box->step_count, 1);
}

TEST_F(PerformSignal, NoDeliveredInputGivesSilence)
{
    Box box = make_box("mcs.lanepick~ 2 @stepmode 1");
    standin::DspChain chain;
    chain.add(box.get(), {1, 2});
    // With three vectors and five claimed control channels, the number of audio inputs would come
    // out as 3 - 5 = -2. It has to count as none, even while the control steps on every frame.
    chain.set_channel_answer(box.get(), 0, 5); // more control channels than vectors
    chain.build(rate, 8);
    for (int i = 0; i < 4; ++i) chain.input(box.get(), 0)[i] = 1.0 + i;
    chain.tick(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chain.output(box.get())[i], 0.0) << "frame " << i;
}

// A control that stays on input 1 but at one sample, wherever in the vector
// that sample lies: at the edge of a block the routine tests at once, in the
// middle, last.
TEST_F(PerformSignal, AChangeInAnOtherwiseSteadyControlIsHeardWhereverItFalls)
{
    struct Row {
        const char *name;
        double value;    // the control from the changed sample on
        bool only_there; // back to 1.0 after the changed sample
        int input;       // what the changed sample selects
    };
    // The value 1.5 differs from 1.0 in its bits but still selects input 1, so a block that fails
    // a quick comparison must not be taken for a new selection.
    const Row rows[] = {
        {"a switch to input 2", 2.0, false, 2},  {"one sample of input 2", 2.0, true, 2},
        {"one sample of silence", 0.0, true, 0}, {"the same input with other bits", 1.5, false, 1},
        {"one sample of NaN", nan, true, 0},
    };
    constexpr int frames = 64;
    for (const Row &row : rows)
        for (int at = 0; at < frames; ++at) {
            Box box = make_box("lanepick~ 2 @ramptime 0");
            SignalRig rig(box.get(), 2);
            // A first steady vector settles the state on input 1, so the changed sample is the
            // only event in the second.
            rig.play(std::vector<double>(frames, 1.0));
            std::vector<double> control(frames, 1.0);
            for (int i = at; i < (row.only_there ? at + 1 : frames); ++i) control[i] = row.value;
            const std::vector<double> out = rig.play(control);
            for (int i = 0; i < frames; ++i) {
                const bool changed = i == at || (i > at && !row.only_there);
                ASSERT_EQ(out[i], changed ? 10.0 * row.input : 10.0) << row.name << " at " << at << ", frame " << i;
            }
        }
}

// A control signal that changes often, NaN among its values.
std::vector<double> often_changing(int total)
{
    std::vector<double> control(total);
    // The values run from -0.5 to 5.5, which select 0 to 5; t = 1 gives 62 / 16, floored to 3, so
    // 2.5 and input 2. Frames 78 to 90 of every 91 are NaN, a steady stretch between the fast
    // changes.
    for (int t = 0; t < total; ++t) control[t] = (t / 13) % 7 == 6 ? nan : std::floor(((t * 7919) % 97) / 16.0) - 0.5;
    return control;
}

TEST_F(PerformSignal, OutputDoesNotDependOnVectorsOrInPlaceProcessing)
{
    const auto size = [](int n) { return [n](std::mt19937 &) { return n; }; };
    for (const char *text : {"lanepick~ 5 @ramptime 0.3", "lanepick~ 5 @ramptime 0.3 @stepmode 1"}) {
        // The message list stays empty, so the control signal alone drives the selection. Ramps of
        // about 12 samples overlap, since the control changes much faster than that.
        const lanepick_test::Score score = {
            text, 5, rate, [](int k, long t) { return std::sin(0.003 * t * k) + k; }, {}, often_changing(1500)};
        const std::vector<double> whole = lanepick_test::render(score, 1500, size(256), 0);
        struct Row {
            const char *name;
            int vector;
            int inplace;
        };
        // With the output on the control vector, each control sample must be read before the mix
        // overwrites it. That row has the same vector size as the "64 frames" row, so only the
        // shared memory differs.
        const Row rows[] = {
            {"1 frame", 1, -1},
            {"odd vectors", 37, -1},
            {"64 frames", 64, -1},
            {"on the control", 64, 0},
            {"on input 2, odd vectors", 29, 2},
        };
        for (const Row &row : rows)
            EXPECT_EQ(lanepick_test::first_difference(
                          lanepick_test::render(score, 1500, size(row.vector), 0, row.inplace), whole),
                      "")
                << text << ", " << row.name;
    }
}

} // namespace
