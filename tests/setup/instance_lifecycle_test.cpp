// Creating and destroying boxes: inlets, outlet, slots, clamped creation
// arguments, attribute settings among them, and giving up cleanly when the
// host has no memory.
#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;

namespace {

class Lifecycle : public lanepick_test::HostTest {
protected:
    static bool all_slots_idle_and_zero(const lanepick_object *x)
    {
        // Zero gain is required of the selected input's slot too: a new box has no input sounding
        // yet, whatever its selection says.
        for (int k = 0; k < x->num_inputs; ++k) {
            const lanepick_ramp &slot = x->ramps[k];
            if (slot.steps_left != 0 || slot.increment != 0.0 || slot.gain != 0.0) return false;
        }
        return true;
    }
};

TEST_F(Lifecycle, CreationTextGivesInletsInputsAndSelection)
{
    struct Row {
        const char *text;
        // A plain box has one inlet more than inputs, for the control, so 3 inputs give 4. A
        // multichannel box keeps 2 however many inputs it has.
        int32_t inlets;
        bool multichannel;
        int32_t inputs;
        int32_t selected;
    };
    // Counts are held to 1 to 1024 and selections to 0 up to the count, so "3 7" selects 3 and "3
    // -2" selects 0. 4294967299 is 2^32 + 3, which leaves 3 inputs.
    const Row rows[] = {
        {"lanepick~", 2, false, 1, 0},
        {"lanepick~ 3 2", 4, false, 3, 2},
        {"lanepick~ 3 7", 4, false, 3, 3},
        {"lanepick~ 3 -2", 4, false, 3, 0},
        {"lanepick~ 0", 2, false, 1, 0},
        {"lanepick~ -4", 2, false, 1, 0},
        {"lanepick~ 2000", 1025, false, 1024, 0},
        {"lanepick~ 5000 5000", 1025, false, 1024, 1024},
        {"lanepick~ 4294967299 1", 4, false, 3, 1}, // the low 32 bits of the count
        {"mcs.lanepick~ 8", 2, true, 8, 0},
        {"mcs.lanepick~", 2, true, 1, 0},
        {"mcs.lanepick~ 8 5", 2, true, 8, 5},
        {"lanepick~ @ramptime 20", 2, false, 1, 0},
    };
    for (const Row &row : rows) {
        standin::clear_notifications(); // a freed box's address comes back for the next
        Box box = make_box(row.text);
        ASSERT_NE(box, nullptr) << row.text;
        EXPECT_EQ(standin::signal_inlets(box.get()), row.inlets) << row.text;
        EXPECT_EQ((standin::signal_flags(box.get()) & QUOR_SIGNAL_MULTICHANNEL_INLETS) != 0, row.multichannel)
            << row.text;
        EXPECT_EQ(box->is_multichannel, row.multichannel ? 1 : 0) << row.text;
        EXPECT_EQ(box->num_inputs, row.inputs) << row.text;
        EXPECT_EQ(box->selected, row.selected) << row.text;
        EXPECT_EQ(standin::outlets(box.get()), std::vector<std::string>{"signal"}) << row.text;
        EXPECT_TRUE(all_slots_idle_and_zero(box.get())) << row.text;
        EXPECT_EQ(standin::notification_count(box.get(), "connectionschanged"), 1u) << row.text;
    }
}

TEST_F(Lifecycle, FieldsBeforeTheFirstDspSetup)
{
    // No chain is built here, so every value is what creation alone leaves. The selection of 1
    // does not show in last_lane, which stays 0.
    Box box = make_box("lanepick~ 3 1");
    EXPECT_EQ(box->ramptime, 0.0);
    EXPECT_EQ(box->stepmode, 0);
    EXPECT_EQ(box->control_is_signal, 0);
    EXPECT_EQ(box->input_offset, 0);
    EXPECT_EQ(box->samples_per_ms, 0.0);
    EXPECT_EQ(box->last_lane, 0);
    EXPECT_EQ(box->last_control, 0);
    EXPECT_EQ(box->step_count, 0);
    EXPECT_EQ(box->routine, LANEPICK_NO_ROUTINE);
}

TEST_F(Lifecycle, AttributeSettingsApplyAfterTheInitialSelection)
{
    struct Row {
        const char *text;
        double ramptime;
        int8_t stepmode;
        int32_t selected;
    };
    const Row rows[] = {
        {"lanepick~ 4 2 @ramptime 50", 50.0, 0, 2},
        {"lanepick~ 4 2 @ramp 50", 50.0, 0, 2},
        {"lanepick~ 4 2 @stepmode 1", 0.0, 1, 2},
        {"lanepick~ 4 @ramp 12.5 @stepmode 1", 12.5, 1, 0},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.text);
        ASSERT_NE(box, nullptr) << row.text;
        EXPECT_EQ(box->ramptime, row.ramptime) << row.text;
        EXPECT_EQ(box->stepmode, row.stepmode) << row.text;
        EXPECT_EQ(box->selected, row.selected) << row.text;
        // No vector runs in this test, so pending changes are taken by hand. A crossfade queued by
        // creation would then show in the slots.
        lanepick_take_pending(box.get(), true);
        EXPECT_TRUE(all_slots_idle_and_zero(box.get())) << row.text << ": creation starts no crossfade";
    }
}

TEST_F(Lifecycle, RampIsAnotherNameForRampTime)
{
    Box box = make_box("lanepick~ 2");
    // Each name is written once and checked through the other: 50 goes in as ramp and is read from
    // the ramptime field, 7.25 goes in as ramptime and comes back from ramp.
    ASSERT_TRUE(standin::box_send(box.get(), "ramp 50"));
    EXPECT_EQ(box->ramptime, 50.0);
    ASSERT_TRUE(standin::box_send(box.get(), "ramptime 7.25"));
    const auto ramp = standin::attr_get(box.get(), "ramp");
    ASSERT_TRUE(ramp.has_value());
    ASSERT_EQ(ramp->size(), 1u);
    EXPECT_EQ(atom_getfloat(&(*ramp)[0]), 7.25);
}

TEST_F(Lifecycle, GivingUpWhenTheHostHasNoMemoryLeaksNothing)
{
    // The record is the first allocation, the slot array the second.
    struct Row {
        const char *what;
        int64_t skip;
    };
    const Row rows[] = {{"record", 0}, {"slot array", 1}};
    // The class has to exist before allocations are counted and made to fail, so that the failure
    // hits the box's own.
    lanepick_test::register_class();
    for (const Row &row : rows) {
        const int64_t before = standin::live_allocations();
        // Skipping 0 fails the record itself. Skipping 1 lets the record succeed and fails the
        // slot array, so creation must also give the record back for the count to match.
        standin::fail_allocations(row.skip, 1);
        void *box = standin::box_new("lanepick~ 4 2");
        // Switched off before the checks, so that no failure left over reaches a later allocation.
        standin::fail_allocations(0, 0);
        EXPECT_EQ(box, nullptr) << row.what;
        EXPECT_EQ(standin::live_allocations(), before) << row.what;
    }
}

TEST_F(Lifecycle, DestroyingReleasesTheSlotsAndLeavesTheChain)
{
    const int64_t before = standin::live_allocations();
    standin::DspChain chain;
    // Held as a raw pointer because the test frees the box itself, in the middle of the chain's
    // life.
    void *box = standin::box_new("lanepick~ 3 1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(standin::live_allocations(), before + 2);
    // The control inlet is unconnected and each of the three inputs has one channel.
    chain.add(box, {0, 1, 1, 1});
    chain.build(48000.0, 64);
    ASSERT_TRUE(chain.has_perform(box));
    standin::box_free(box);
    EXPECT_FALSE(chain.has_perform(box));
    EXPECT_EQ(standin::live_allocations(), before);
    chain.tick(64); // the chain runs on without the box
}

} // namespace
