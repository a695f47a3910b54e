// The variant follows the channel count of its multichannel inlet; both
// kinds name their reference page.
#include <cstring>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;

namespace {

class ChannelTracking : public lanepick_test::HostTest {
protected:
    // The count is a running total, so tests compare it with a value taken beforehand.
    size_t notified(lanepick_object *x) { return standin::notification_count(x, "connectionschanged"); }
};

// Each row makes a fresh box, reports one channel count to one inlet, and checks the new size, the
// selection, the notification and the number of inputs the box gives the host.
TEST_F(ChannelTracking, ACountChangeResizesTheVariant)
{
    struct Row {
        const char *name;
        const char *box;
        int32_t index;
        int32_t count;
        int32_t inputs;   // after
        int32_t selected; // after
        bool notifies;
    };
    // A tracked count is first raised to at least 1, then the selection is lowered to it if
    // larger: 6 with 4 channels becomes 4, while 0, off, stays 0. A notification is due when the
    // resulting count differs from the old one, so 0 channels on a one-input box is no change.
    const Row rows[] = {
        {"the plain class ignores it", "lanepick~ 4 2", 1, 8, 4, 2, false},
        {"the control inlet is not tracked", "mcs.lanepick~ 4 2", 0, 8, 4, 2, false},
        {"the same count changes nothing", "mcs.lanepick~ 4 2", 1, 4, 4, 2, false},
        {"more channels keep the selection", "mcs.lanepick~ 2 2", 1, 8, 8, 2, true},
        {"fewer channels lower the selection", "mcs.lanepick~ 8 6", 1, 4, 4, 4, true},
        {"off stays off", "mcs.lanepick~ 8 0", 1, 2, 2, 0, true},
        {"no upper bound", "mcs.lanepick~ 8 3", 1, 2000, 2000, 3, true},
        {"a count below 1 is taken as 1", "mcs.lanepick~ 8 3", 1, 0, 1, 1, true},
        {"a negative count is taken as 1", "mcs.lanepick~ 8 3", 1, -5, 1, 1, true},
        {"a count below 1 on one input changes nothing", "mcs.lanepick~ 1 1", 1, 0, 1, 1, false},
    };
    for (const Row &row : rows) {
        standin::clear_notifications();
        Box box = make_box(row.box);
        // Taken after the box is made, so a notification sent during creation is not charged to
        // the count change.
        const size_t before = notified(box.get());
        EXPECT_EQ(standin::box_inputchanged(box.get(), row.index, row.count), quor_int{0}) << row.name;
        EXPECT_EQ(box->num_inputs, row.inputs) << row.name;
        EXPECT_EQ(box->selected, row.selected) << row.name;
        EXPECT_EQ(notified(box.get()), before + (row.notifies ? 1 : 0)) << row.name;
        quor_dictionary *d = dictionary_new();
        standin::box_getconnections(box.get(), d);
        // Starting from -1 makes a missing "numins" entry fail the check, as no row expects that
        // value.
        quor_int numins = -1;
        dictionary_getlong(d, gensym("numins"), &numins);
        EXPECT_EQ(numins, row.inputs) << row.name;
        object_free(d);
    }
}

TEST_F(ChannelTracking, SlotsThatRemainKeepTheirFadesAndNewOnesStartIdle)
{
    Box box = make_box("mcs.lanepick~ 3 1 @ramptime 0.1");
    lanepick_test::Rig rig(box.get(), 3, 40000.0, 64);
    standin::box_send(box.get(), "int 2");
    rig.tick(2);                    // both slots two samples into a four-sample fade
    box->ramps[2] = {3, 0.5, 0.25}; // a slot that is dropped with its fade

    standin::box_inputchanged(box.get(), 1, 6);
    ASSERT_EQ(box->num_inputs, 6);
    EXPECT_EQ(box->ramps[0].steps_left, 2);
    EXPECT_EQ(box->ramps[0].gain, 0.5);
    EXPECT_EQ(box->ramps[1].steps_left, 2);
    EXPECT_EQ(box->ramps[1].gain, 0.5);
    // The check starts at slot 3 because slot 2 still holds the fade planted above.
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(box->ramps[k].steps_left, 0) << "slot " << k;
        EXPECT_EQ(box->ramps[k].increment, 0.0) << "slot " << k;
        EXPECT_EQ(box->ramps[k].gain, 0.0) << "slot " << k;
    }
    // Shrinking to 2 drops slot 2 and growing to 3 brings it back. Its planted steps would
    // reappear if a resize changed the count without clearing the slot.
    standin::box_inputchanged(box.get(), 1, 2);
    standin::box_inputchanged(box.get(), 1, 3);
    EXPECT_EQ(box->ramps[2].steps_left, 0) << "a slot dropped and grown back starts idle";
}

// The perform routines mix only the slots on the audio side's list of ramping
// slots, so a resize must leave on it exactly the slots that still ramp.
TEST_F(ChannelTracking, TheListOfRampingSlotsFollowsTheNewCount)
{
    // The list is read in its stored order, so the comparisons below are sensitive to order as
    // well as content.
    const auto listed = [](const lanepick_object *x) {
        return std::vector<int32_t>(x->ramping, x->ramping + x->ramping_count);
    };
    // The same list worked out afresh from the slots themselves, in rising order, to hold against
    // the stored one.
    const auto ramping = [](const lanepick_object *x) {
        std::vector<int32_t> slots;
        for (int32_t k = 0; k < x->num_inputs; ++k)
            if (x->ramps[k].steps_left != 0) slots.push_back(k);
        return slots;
    };
    Box box = make_box("mcs.lanepick~ 6 2 @ramptime 1");
    lanepick_test::Rig rig(box.get(), 6, 48000.0, 64);
    rig.tick(8);
    standin::box_send(box.get(), "int 5");
    rig.tick(8); // slots 1 and 4 fading
    ASSERT_EQ(listed(box.get()), (std::vector<int32_t>{1, 4}));

    struct Row {
        const char *name;
        int32_t count;
        std::vector<int32_t> listed;
    };
    // The rows run in turn on one box, each starting from the count the row before left. The fade
    // of slot 1 has to outlast them all, so no samples are processed in between.
    const Row rows[] = {
        {"a dropped slot leaves the list with its fade", 3, {1}},
        {"added slots start off the list", 9, {1}},
        {"the same count keeps the list", 9, {1}},
    };
    for (const Row &row : rows) {
        standin::box_inputchanged(box.get(), 1, row.count);
        EXPECT_EQ(listed(box.get()), row.listed) << row.name;
        // Comparing with the slots catches both a stale entry and a ramping slot that is missing
        // from the list.
        EXPECT_EQ(listed(box.get()), ramping(box.get())) << row.name;
    }
    // The chain and the rig keep their own input counts, and both must match the box's nine slots
    // before more samples are run.
    rig.chain.set_inlet_channels(box.get(), 1, 9);
    rig.inputs = 9;
    // A 1 ms fade at 48000 Hz is 48 samples, of which 8 have run, so 64 more take slot 1 past its
    // end.
    rig.tick(64);
    EXPECT_TRUE(listed(box.get()).empty()) << "the fade ran to its end";
    for (double v : rig.tick(16)) EXPECT_EQ(v, 1.0 / 3) << "input 3, the selection lowered to the count";
}

// Input 6 is gone, so there is nothing to fade from. At 50 ms a crossfade would last 2400 samples;
// instead every sample after the setup must be exactly 0.25, the constant on input 4.
TEST_F(ChannelTracking, ALoweredSelectionIsHeardWithoutACrossfade)
{
    Box box = make_box("mcs.lanepick~ 8 6 @ramptime 50");
    lanepick_test::Rig rig(box.get(), 8, 48000.0, 64);
    rig.tick(64);
    rig.chain.set_inlet_channels(box.get(), 1, 4); // "inputchanged", then DSP set up again
    rig.inputs = 4;
    EXPECT_EQ(box->selected, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(box->ramps[k].steps_left, 0) << "slot " << k;
    for (double v : rig.tick(64)) EXPECT_EQ(v, 0.25);
}

// Between a lower count and the next DSP setup the chain still delivers the
// old number of inputs; only the slots that exist are walked.
TEST_F(ChannelTracking, AChainWithMoreInputsThanSlotsWalksOnlyTheSlots)
{
    for (const char *control : {"message", "signal"}) {
        Box box = make_box("mcs.lanepick~ 8 7 @ramptime 1");
        const bool signal = std::strcmp(control, "signal") == 0;
        // The last argument gives the control inlet one channel in the signal case and none in the
        // message case, which decides the routine being tested.
        lanepick_test::Rig rig(box.get(), 8, 48000.0, 64, lanepick_test::constant_inputs, signal ? 1 : 0);
        if (signal)
            for (int i = 0; i < 64; ++i) rig.chain.input(box.get(), 0)[i] = 7.0;
        rig.tick(64);
        standin::box_send(box.get(), "int 8");
        // Eight samples into a 48-sample fade, the shrink below arrives while slots that are about
        // to vanish are still ramping.
        rig.tick(8);
        standin::box_inputchanged(box.get(), 1, 2); // no DSP setup follows
        ASSERT_EQ(box->num_inputs, 2);
        // Messages: input 2 at once. Signal: 7 now names the last slot, input
        // 2, which fades in; the fade from input 7 went with its slot.
        std::vector<double> out = rig.tick(64);
        for (double v : out) {
            if (signal)
                ASSERT_TRUE(v >= 0.0 && v <= 0.5) << control << ": " << v;
            else
                ASSERT_EQ(v, 0.5) << control;
        }
        // The 64 samples outlast the 48-sample fade, so under either kind of control the last one
        // is input 2 at full gain.
        EXPECT_EQ(out.back(), 0.5) << control;
    }
}

// A resize that cannot get memory must leave count and selection alone and send no notification.
TEST_F(ChannelTracking, AFailedResizeKeepsTheInstanceAsItWas)
{
    Box box = make_box("mcs.lanepick~ 4 3");
    const size_t before = notified(box.get());
    standin::fail_allocations(0, 1);
    standin::box_inputchanged(box.get(), 1, 500);
    // Allocation works again from here, so the retry below can succeed.
    standin::fail_allocations(0, 0);
    EXPECT_EQ(box->num_inputs, 4);
    EXPECT_EQ(box->selected, 3);
    EXPECT_EQ(notified(box.get()), before);
    // The same count is asked for again on purpose: had the failed call already stored 500, this
    // one would look like no change and the slots would never be made.
    standin::box_inputchanged(box.get(), 1, 500);
    EXPECT_EQ(box->num_inputs, 500);
}

TEST_F(ChannelTracking, ReferencePageName)
{
    struct Row {
        const char *box;
        const char *page;
    };
    const Row rows[] = {{"mcs.lanepick~ 3", "mcs.lanepick~"}, {"lanepick~ 3", "left alone"}};
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        char name[64];
        // The filler shows how far the hook writes. For "mcs.lanepick~", 13 characters, the
        // terminator lands at index 13 and index 14 must still be x. The hook is given no buffer
        // size, so writing past the name would go unnoticed otherwise.
        std::memset(name, 'x', sizeof name);
        std::strcpy(name, "left alone");
        // The hook reports success for the plain class too, even though it leaves that name as it
        // was.
        ASSERT_TRUE(standin::box_refpagename(box.get(), name));
        EXPECT_STREQ(name, row.page) << row.box;
        EXPECT_EQ(name[std::strlen(row.page) + 1], 'x') << row.box << ": nothing written past the name";
    }
}

} // namespace
