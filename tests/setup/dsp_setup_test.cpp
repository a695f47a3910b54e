// Joining the DSP chain: which routine runs, where the inputs begin, what is
// asked of the host, and what a rebuild keeps.
#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;

namespace {

class DspSetup : public lanepick_test::HostTest {};

TEST_F(DspSetup, RoutineOffsetAndChannelQueryByControlInlet)
{
    struct Row {
        const char *name;
        const char *box;
        std::vector<int> inlets;
        int answer; // what "getnuminputchannels" says of inlet 0; -1: the connected count
        bool signal;
        int32_t offset;
        int queries;
    };
    const Row rows[] = {
        {"plain, no control signal", "lanepick~ 3", {0, 1, 1, 1}, -1, false, 1, 0},
        {"plain, control signal", "lanepick~ 3", {1, 1, 1, 1}, -1, true, 1, 0},
        {"variant, no control signal", "mcs.lanepick~ 4", {0, 4}, -1, false, 1, 0},
        {"variant, 2-channel control", "mcs.lanepick~ 4", {2, 4}, -1, true, 2, 1},
        {"variant, an answer of 0 counts as 1", "mcs.lanepick~ 4", {1, 4}, 0, true, 1, 1},
        {"variant, a negative answer counts as 1", "mcs.lanepick~ 4", {1, 4}, -7, true, 1, 1},
        {"variant, an answer past the list is kept", "mcs.lanepick~ 4", {1, 4}, 9, true, 9, 1},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        standin::DspChain chain;
        chain.add(box.get(), row.inlets);
        if (row.answer != -1) chain.set_channel_answer(box.get(), 0, row.answer);
        chain.build(44100.0, 64);
        EXPECT_EQ(box->control_is_signal, row.signal ? 1 : 0) << row.name;
        EXPECT_EQ(box->input_offset, row.offset) << row.name;
        EXPECT_EQ(chain.channel_queries(), row.queries) << row.name;
        const quor_perform64 expected = row.signal ? lanepick_perform_signal64 : lanepick_perform_control64;
        EXPECT_EQ(chain.perform_routine(box.get()), expected) << row.name;
        EXPECT_EQ(box->routine, row.signal ? LANEPICK_SIGNAL_ROUTINE : LANEPICK_MESSAGE_ROUTINE) << row.name;
    }
}

TEST_F(DspSetup, SamplesPerMillisecondByMultiplication)
{
    struct Row {
        double rate;
        double samples_per_ms;
    };
    const Row rows[] = {{44100.0, 44.1}, {48000.0, 48.0}, {96000.0, 96.0}, {22050.0, 22050.0 * 0.001}};
    for (const Row &row : rows) {
        Box box = make_box("lanepick~ 2");
        standin::DspChain chain;
        chain.add(box.get(), {0, 1, 1});
        chain.build(row.rate, 64);
        EXPECT_TRUE(lanepick_test::same_bits(box->samples_per_ms, row.samples_per_ms)) << row.rate;
    }
}

TEST_F(DspSetup, ARebuildWithTheSameRoutineKeepsTheSignalMemoryFadesAndCount)
{
    Box box = make_box("lanepick~ 3 1 @ramptime 0.1");
    lanepick_test::Rig rig(box.get(), 3, 40000.0, 64);
    standin::box_send(box.get(), "int 2");
    rig.tick(2);
    box->last_lane = 2;
    box->last_control = 3;
    box->step_count = 3;
    rig.chain.build(40000.0, 64);
    EXPECT_EQ(box->last_lane, 2);
    EXPECT_EQ(box->last_control, 3);
    EXPECT_EQ(box->step_count, 3);
    EXPECT_EQ(box->selected, 2);
    // The fade goes on from where it stood: gains 0.5 and 0.5, two steps left.
    const std::vector<double> out = rig.tick(3);
    EXPECT_EQ(out, (std::vector<double>{0.5 * 1.0 + 0.5 * 0.5, 0.25 * 1.0 + 0.75 * 0.5, 0.5}));
}

// A change made while setup waits on the host is one the old setup made: it
// is taken before the new kind of control is set, never left for the new
// routine to take as a change of the other kind.
TEST_F(DspSetup, TakesTheChangesMadeDuringSetupBeforeTheKindOfControlChanges)
{
    struct Row {
        const char *name;
        const char *message;
        int32_t selected;
    };
    const Row rows[] = {{"a selection", "int 3", 3}, {"the next input", "next", 2}, {"off", "int 0", 0}};
    for (const Row &row : rows) {
        Box box = make_box("mcs.lanepick~ 4 1 @ramptime 1");
        standin::DspChain chain;
        chain.add(box.get(), {0, 4});
        chain.build(40000.0, 64);
        chain.on_channel_query([&] { standin::box_send(box.get(), row.message); });
        chain.set_inlet_channels(box.get(), 0, 1); // a control signal now drives
        EXPECT_EQ(box->control_is_signal, 1) << row.name;
        EXPECT_EQ(box->audio_selected, row.selected) << row.name;
        lanepick_command left;
        EXPECT_FALSE(lanepick_handover_pop(&box->handover, &left)) << row.name << ": seq " << left.seq << " left";
    }
}

} // namespace
