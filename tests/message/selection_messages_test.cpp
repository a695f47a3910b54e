// The selection messages: clamping, wrapping, notification, and when a
// change is handed to the audio thread with a crossfade.
#include <cmath>
#include <limits>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;
using lanepick_test::Rig;

namespace {

class Selection : public lanepick_test::HostTest {
protected:
    size_t notified(lanepick_object *x) { return standin::notification_count(x, "connectionschanged"); }

    // Takes what the message side handed over, as the audio thread would.
    void audio_takes(lanepick_object *x) { lanepick_take_pending(x, true); }

    // Only looks at the ramps, so a change that is still pending does not show; the tests let the
    // audio side take it first, by audio_takes or a tick.
    bool ramping(lanepick_object *x)
    {
        for (int k = 0; k < x->num_inputs; ++k)
            if (x->ramps[k].steps_left != 0) return true;
        return false;
    }
};

TEST_F(Selection, IntClampsAndCountsTheLow32Bits)
{
    struct Row {
        const char *message;
        int32_t selected;
    };
    // 4294967298 is 2^32 + 2, so its low 32 bits give 2. 4294967295 has all 32 bits set, which is
    // -1 as an int32_t and clamps to 0, not to 4.
    const Row rows[] = {
        {"int 3", 3}, {"int 0", 0}, {"int -3", 0}, {"int 7", 4}, {"int 4294967298", 2}, {"int 4294967295", 0},
    };
    // One box takes all rows, so "int -3" arrives with 0 already selected and still has to notify.
    Box box = make_box("lanepick~ 4");
    for (const Row &row : rows) {
        const size_t before = notified(box.get());
        ASSERT_TRUE(standin::box_send(box.get(), row.message));
        EXPECT_EQ(box->selected, row.selected) << row.message;
        EXPECT_EQ(notified(box.get()), before + 1) << row.message << " notifies";
    }
}

TEST_F(Selection, FloatTruncatesTowardZeroAndMapsTheUnrepresentableToOff)
{
    struct Row {
        const char *message;
        int32_t selected;
    };
    // 9.5 truncates to 9 and clamps to the last input, 4. 2147483648.0 is one past the largest
    // int32_t, so it gives 0 rather than clamping to 4, as 1e10 and inf do.
    const Row rows[] = {
        {"float 2.9", 2},          {"float 0.99", 0}, {"float -0.5", 0}, {"float 3.0", 3},  {"float 1e10", 0},
        {"float 2147483648.0", 0}, {"float nan", 0},  {"float inf", 0},  {"float -inf", 0}, {"float 9.5", 4},
    };
    Box box = make_box("lanepick~ 4");
    for (const Row &row : rows) {
        // Leaves 0 before each row, so that a row expecting 0 sees a real change. It comes before
        // the count is read, which keeps its own notification out of the comparison.
        standin::box_send(box.get(), "int 1");
        const size_t before = notified(box.get());
        ASSERT_TRUE(standin::box_send(box.get(), row.message));
        EXPECT_EQ(box->selected, row.selected) << row.message;
        EXPECT_EQ(notified(box.get()), before + 1) << row.message;
    }
}

TEST_F(Selection, NextAndBangStepOnAndWrapPastTheLastInput)
{
    Box box = make_box("lanepick~ 3");
    const char *messages[] = {"next", "next", "next", "bang", "bang"};
    // The step after input 3 goes to 1, not to 0: stepping does not pass through off.
    const int32_t expected[] = {1, 2, 3, 1, 2};
    for (int i = 0; i < 5; ++i) {
        standin::box_send(box.get(), messages[i]);
        EXPECT_EQ(box->selected, expected[i]) << "message " << i;
    }
    // One notification from creation and one for each of the five messages.
    EXPECT_EQ(notified(box.get()), 1u + 5u);
}

TEST_F(Selection, SetReadsOneConnectionEntryWithoutNotifying)
{
    struct Row {
        const char *message;
        int32_t selected; // from input 3 selected
    };
    // Here in and out are cut to 32 bits before the range check: 4294967297 is 2^32 + 1 and reads
    // as in 1, input 2. The dictionary reader ignores that same in, so the two paths cannot share
    // one conversion unchanged.
    const Row rows[] = {
        {"set 1 0 1.0", 2},
        {"set 1 0 0.0", 0},
        {"set 4 0 0.0", 3},  // in out of range: ignored, not even turned off
        {"set 1 1 1.0", 3},  // another output: ignored
        {"set -1 0 1.0", 0}, // a negative in turns the output off
        {"set 1 0", 3},      // two atoms: ignored
        {"set", 3},
        {"set 1 0 -2.0", 2}, // a negative gain still routes
        {"set 1 0 nan", 0},
        {"set 0 0 1 5 6", 1},      // atoms past the third are ignored
        {"set 4294967297 0 1", 2}, // in by its low 32 bits
        {"set 0 4294967296 1", 1}, // out by its low 32 bits
        {"set 2 0 1", 3},
    };
    Box box = make_box("lanepick~ 4 3");
    for (const Row &row : rows) {
        // Restores input 3 before the count is read, since "int" notifies and "set" must not.
        standin::box_send(box.get(), "int 3");
        const size_t before = notified(box.get());
        ASSERT_TRUE(standin::box_send(box.get(), row.message));
        EXPECT_EQ(box->selected, row.selected) << row.message;
        EXPECT_EQ(notified(box.get()), before) << row.message;
    }
}

TEST_F(Selection, CrossfadeStartsOnlyWithDspRampTimeAndNoControlSignal)
{
    struct Row {
        const char *name;
        bool dsp;
        double ramptime;
        bool control_signal;
        bool crossfade;
    };
    const Row rows[] = {
        {"DSP on, 10 ms, no control signal", true, 10.0, false, true},
        {"ramptime 0", true, 0.0, false, false},
        {"ramptime NaN", true, std::numeric_limits<double>::quiet_NaN(), false, false},
        {"DSP off", false, 10.0, false, false},
        {"signal in the control inlet", true, 10.0, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Box box = make_box("lanepick~ 4 1");
        Rig rig(box.get(), 4, 44100.0, 64, lanepick_test::constant_inputs, row.control_signal ? 1 : 0);
        // Written straight into the field, so that NaN reaches the check for a crossfade without
        // passing through the attribute's message.
        box->ramptime = row.ramptime;
        // Clears what creation left pending, so that the second call takes the change to input 2
        // alone.
        audio_takes(box.get());
        standin::set_dsp_state(row.dsp);
        standin::box_send(box.get(), "int 2");
        audio_takes(box.get());
        EXPECT_EQ(box->selected, 2);
        EXPECT_EQ(box->audio_selected, 2);
        // Slot 0 is input 1 fading out and slot 1 is input 2 fading in; they start together or not
        // at all. 10 ms at 44100 Hz is 441 steps.
        EXPECT_EQ(box->ramps[0].steps_left, row.crossfade ? 441 : 0);
        EXPECT_EQ(box->ramps[1].steps_left, row.crossfade ? 441 : 0);
        // Switches DSP back on, so that the next row's box and Rig are not made with it off.
        standin::set_dsp_state(true);
    }
}

TEST_F(Selection, RepeatingTheSelectionNotifiesButRestartsNothing)
{
    Box box = make_box("lanepick~ 4 1");
    Rig rig(box.get(), 4, 44100.0, 64);
    standin::box_send(box.get(), "ramp 10");
    standin::box_send(box.get(), "int 2");
    rig.tick(40);
    const size_t before = notified(box.get());
    standin::box_send(box.get(), "int 2");
    audio_takes(box.get());
    EXPECT_EQ(notified(box.get()), before + 1);
    // 401 steps are left of 441 after 40 samples; a restarted fade would show 441 again.
    EXPECT_EQ(box->ramps[1].steps_left, 441 - 40);
    EXPECT_EQ(box->ramps[0].steps_left, 441 - 40);
}

TEST_F(Selection, NegativeRampTimeSwitchesAtOnceAndStopsTheFadesOfItsSlots)
{
    Box box = make_box("lanepick~ 4 1");
    Rig rig(box.get(), 4, 44100.0, 64);
    standin::box_send(box.get(), "ramp 10");
    standin::box_send(box.get(), "int 2");
    rig.tick(10);
    standin::box_send(box.get(), "ramp -5");
    standin::box_send(box.get(), "int 3");
    audio_takes(box.get());
    EXPECT_EQ(box->ramps[1].steps_left, 0);
    EXPECT_EQ(box->ramps[2].steps_left, 0);
    // The change from input 2 to 3 touches slots 1 and 2 only. Slot 0 still has 441 - 10 steps of
    // the fade that the first change began.
    EXPECT_EQ(box->ramps[0].steps_left, 431) << "input 1 finishes its own fade";
}

TEST_F(Selection, BeforeTheFirstDspSetupAChangeSwitchesAtOnce)
{
    // No Rig is made here, so the ramp time of 50 is set but there has been no DSP setup to fade
    // under.
    Box box = make_box("lanepick~ 4 1 @ramptime 50");
    standin::box_send(box.get(), "int 3");
    audio_takes(box.get());
    EXPECT_EQ(box->audio_selected, 3);
    EXPECT_FALSE(ramping(box.get()));
}

TEST_F(Selection, CreationSelectsClampedAndNotifiesOnce)
{
    struct Row {
        const char *text;
        int32_t selected;
    };
    const Row rows[] = {
        {"lanepick~ 4 9", 4},
        {"lanepick~ 4 -1", 0},
        {"lanepick~ 3 2", 2},
        {"lanepick~", 0},
        {"lanepick~ 4 2 @ramptime 50", 2},
    };
    for (const Row &row : rows) {
        standin::clear_notifications(); // a freed box's address comes back for the next
        Box box = make_box(row.text);
        ASSERT_NE(box, nullptr) << row.text;
        EXPECT_EQ(box->selected, row.selected) << row.text;
        EXPECT_EQ(notified(box.get()), 1u) << row.text;
        audio_takes(box.get());
        EXPECT_FALSE(ramping(box.get())) << row.text << ": no crossfade at creation";
    }
}

// The control signal, 0, selects nothing; once it is gone, input 3 fades in
// from there over the ramp time.
TEST_F(Selection, SelectionsHeldWhileAControlSignalDrivesComeBackWithoutIt)
{
    Box box = make_box("lanepick~ 3 1");
    {
        Rig rig(box.get(), 3, 44100.0, 64, lanepick_test::constant_inputs, 1);
        standin::box_send(box.get(), "int 3");
        rig.tick(64);
        EXPECT_EQ(box->selected, 3);
    }
    standin::box_send(box.get(), "ramp 10");
    EXPECT_FALSE(ramping(box.get())) << "the change was made while the signal drove: it started no fade";
    Rig rig(box.get(), 3, 44100.0, 512);
    // Sample n is n/441 of input 3's constant level, 1/3, so sample 220 is about 0.1663. The fade
    // reaches the full level at sample 441, which takes 442 samples to see.
    std::vector<double> out = rig.tick(442);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_NEAR(out[220], 220.0 / 441 / 3, 1e-12);
    EXPECT_EQ(out[441], 1.0 / 3);
}

} // namespace
