// DSP set up again while audio runs, as hosts do whenever a signal cord
// changes: the output changes only by a crossfade, never faster than a fade
// over the whole range of the inputs, and ends on the selection of the
// routine in charge. A setup that keeps the routine changes nothing at all.
#include <cmath>
#include <numbers>
#include <string>

#include "cases.h"
#include "support.h"

using lanepick_test::Box;
using lanepick_test::case_name;
using lanepick_test::first_difference;
using lanepick_test::make_box;

namespace {

// Inside the cases' namespace, where the printer finds it by their type.
using lanepick_test::PrintTo;

constexpr double rate = 48000.0;
constexpr int vector_size = 64;
constexpr long setup_frame = 2048;
constexpr long total = 4096;

enum class Setup {
    same_signal,   // DSP set up again while the control signal drives
    same_messages, // DSP set up again while messages select
    disconnect,    // the control signal's cord removed
    connect,       // a control signal's cord added
};

enum class Ramp {
    none,       // the last change ended long before the setup
    short_fade, // 10 samples into a 24-sample fade
    long_fade,  // 10 samples into a 480-sample fade
};

enum class When {
    before_setup, // a message at the setup's vector border, just before it
    after_setup,  // at the same border, just after it
    vector_later, // at the next border
};

enum class Inputs { constants, tones };

struct Case {
    std::string name;
    Setup setup;
    Ramp ramp;
    When when;
    bool stepping;
    Inputs inputs;
};

double constants(int k, long)
{
    return 10.0 * k;
}

double tones(int k, long t)
{
    return 10.0 * k + 2.0 * std::sin(2.0 * std::numbers::pi * 100.0 * k * static_cast<double>(t) / rate);
}

bool signal_before(Setup s)
{
    return s == Setup::same_signal || s == Setup::disconnect;
}

bool signal_after(Setup s)
{
    return s == Setup::same_signal || s == Setup::connect;
}

// The last change before the setup: the control signal names input 3 after
// input 2, or steps from input 1 to 2; a message selects input 2 after 1.
long change_frame(Ramp r)
{
    return setup_frame - (r == Ramp::none ? 1500 : 10);
}

double control_at(const Case &c, long t)
{
    if (c.setup == Setup::connect) return c.stepping ? 2.0 : 3.0;
    const bool changed = t >= change_frame(c.ramp);
    if (c.stepping) return changed ? 2.0 : 1.0;
    return changed ? 3.0 : 2.0;
}

// The input that the routine in charge after the setup selects: the signal
// routine's (in step mode a connected control's first value is a change,
// which steps from the count of 0 to input 1), or the last message's.
int final_input(const Case &c)
{
    switch (c.setup) {
    case Setup::same_signal: return c.stepping ? 2 : 3;
    case Setup::connect: return c.stepping ? 1 : 3;
    case Setup::disconnect: return 1;
    case Setup::same_messages: return 3;
    }
    return 0;
}

std::string box_text(const Case &c)
{
    const char *ramptime = c.ramp == Ramp::short_fade ? "0.5" : "10";
    std::string text = c.setup == Setup::disconnect ? "lanepick~ 3" : "lanepick~ 3 1";
    text += std::string(" @ramptime ") + ramptime;
    if (c.stepping) text += " @stepmode 1";
    return text;
}

struct Render {
    Box box; // as the render left it
    std::vector<double> out;
};

// Plays the case, with the setup or, for comparison, without it.
Render render(const Case &c, bool set_up)
{
    Render r{make_box(box_text(c)), {}};
    lanepick_object *x = r.box.get();
    lanepick_test::Rig rig(x, 3, rate, vector_size, c.inputs == Inputs::tones ? tones : constants,
                           signal_before(c.setup) ? 1 : 0);
    const char *message = c.setup == Setup::same_messages ? "int 3" : "int 1";
    const long message_frame = c.when == When::vector_later ? setup_frame + vector_size : setup_frame;
    const long change = change_frame(c.ramp);
    bool connected = signal_before(c.setup);
    while (rig.t < total) {
        const long t = rig.t;
        if (!signal_before(c.setup) && t == change) standin::box_send(x, "int 2");
        if (t == message_frame && c.when == When::before_setup) standin::box_send(x, message);
        if (t == setup_frame && set_up) {
            if (c.setup == Setup::disconnect || c.setup == Setup::connect) {
                connected = c.setup == Setup::connect;
                rig.chain.set_inlet_channels(x, 0, connected ? 1 : 0);
            } else {
                rig.chain.build(rate, vector_size);
            }
        }
        if (t == message_frame && c.when != When::before_setup) standin::box_send(x, message);
        long until = std::min<long>(total, (t / vector_size + 1) * vector_size);
        if (t < change && until > change) until = change;
        const int frames = static_cast<int>(until - t);
        for (int i = 0; i < frames; ++i) rig.chain.input(x, 0)[i] = connected ? control_at(c, t + i) : 0.0;
        for (double v : rig.tick(frames)) r.out.push_back(v);
    }
    return r;
}

std::vector<Case> all_cases()
{
    const std::pair<Setup, const char *> setups[] = {{Setup::same_signal, "SameSignalRoutine"},
                                                     {Setup::same_messages, "SameMessageRoutine"},
                                                     {Setup::disconnect, "Disconnect"},
                                                     {Setup::connect, "Connect"}};
    const std::pair<Ramp, const char *> ramps[] = {
        {Ramp::none, "NothingRamping"}, {Ramp::short_fade, "ShortRamp"}, {Ramp::long_fade, "LongRamp"}};
    const std::pair<When, const char *> whens[] = {{When::before_setup, "MessageJustBefore"},
                                                   {When::after_setup, "MessageJustAfter"},
                                                   {When::vector_later, "MessageAVectorLater"}};
    std::vector<Case> cases;
    for (const auto &[setup, s] : setups)
        for (const auto &[ramp, r] : ramps)
            for (const auto &[when, w] : whens)
                for (bool stepping : {false, true})
                    for (Inputs inputs : {Inputs::constants, Inputs::tones})
                        cases.push_back({std::string(s) + "_" + r + "_" + w + (stepping ? "_StepMode" : "") +
                                             (inputs == Inputs::tones ? "_Tones" : ""),
                                         setup, ramp, when, stepping, inputs});
    return cases;
}

class SetupWhileRunning : public lanepick_test::HostTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SetupWhileRunning, ChangesTheOutputOnlyByACrossfadeAndEndsOnTheSelection)
{
    const Case &c = GetParam();
    const Render r = render(c, true);
    const std::vector<double> &out = r.out;
    lanepick_object *x = r.box.get();

    // The fastest a fade may move: the whole range of the inputs (and
    // silence) over one ramp, plus what the inputs themselves move.
    const lanepick_test::Signal input = c.inputs == Inputs::tones ? tones : constants;
    double high = 0.0, low = 0.0, own_step = 0.0;
    for (int k = 1; k <= 3; ++k)
        for (long t = 0; t < total; ++t) {
            high = std::max(high, input(k, t));
            low = std::min(low, input(k, t));
            if (t > 0) own_step = std::max(own_step, std::fabs(input(k, t) - input(k, t - 1)));
        }
    const double length = lanepick_ramp_length(rate * 0.001, x->ramptime);
    const double bound = (high - low) / length + own_step + 1e-9;
    for (long t = 1; t < total; ++t)
        ASSERT_LE(std::fabs(out[t] - out[t - 1]), bound)
            << "frame " << t << ": from " << out[t - 1] << " to " << out[t] << " (" << box_text(c) << ")";

    const int expected = final_input(c);
    if (signal_after(c.setup))
        EXPECT_EQ(x->last_lane + 1, expected);
    else
        EXPECT_EQ(x->selected, expected);
    for (long t = total - vector_size; t < total; ++t)
        ASSERT_TRUE(lanepick_test::same_bits(out[t], input(expected, t)))
            << "frame " << t << ": " << out[t] << ", not input " << expected << " at full gain";

    if (c.setup == Setup::same_signal || c.setup == Setup::same_messages) {
        EXPECT_EQ(first_difference(out, render(c, false).out), "") << "the setup changed what is heard";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupWhileRunning, ::testing::ValuesIn(all_cases()), case_name<Case>);

// The reference page's two examples, bit for bit: 40 kHz, so that ramptime
// 0.2 is 8 samples, vectors of 4 and inputs of 10, 20 and 30.
class SetupWhileRunningByHand : public lanepick_test::HostTest {
protected:
    using Vector = std::vector<double>;

    static void play(lanepick_test::Rig &rig, const Vector &control, const Vector &expected, const char *what)
    {
        ASSERT_EQ(control.size(), expected.size()) << what;
        EXPECT_EQ(rig.play(control), expected) << what;
    }

    // Gain, samples left and increment of input k's slot.
    static void expect_slot(lanepick_object *x, int k, double gain, int32_t left, double increment)
    {
        const lanepick_ramp &slot = x->ramps[k - 1];
        EXPECT_EQ(slot.gain, gain) << "input " << k;
        EXPECT_EQ(slot.steps_left, left) << "input " << k;
        if (left != 0) {
            EXPECT_EQ(slot.increment, increment) << "input " << k;
        }
    }
};

TEST_F(SetupWhileRunningByHand, Disconnecting)
{
    Box box = make_box("lanepick~ 3 @ramptime 0.2");
    lanepick_test::Rig rig(box.get(), 3, 40000.0, 4, constants, 1);
    const Vector twos(4, 2.0);
    play(rig, twos, {10, 11.25, 12.5, 13.75}, "the first setup's fade from input 1");
    play(rig, twos, {15, 16.25, 17.5, 18.75}, "the first setup's fade from input 1");
    play(rig, twos, {20, 20, 20, 20}, "input 2 held");
    play(rig, {2, 2, 3, 3}, {20, 20, 20, 21.25}, "vector A");
    rig.chain.set_inlet_channels(box.get(), 0, 0);
    expect_slot(box.get(), 2, 0.75, 8, -0.09375);
    expect_slot(box.get(), 3, 0.25, 8, -0.03125);
    standin::box_send(box.get(), "int 1");
    play(rig, twos, {22.5, 20.9375, 19.375, 17.8125}, "vector B");
    play(rig, twos, {16.25, 14.6875, 13.125, 11.5625}, "vector C");
    play(rig, twos, {10, 10, 10, 10}, "vector D");
}

TEST_F(SetupWhileRunningByHand, Connecting)
{
    Box box = make_box("lanepick~ 3 1 @ramptime 0.2");
    lanepick_test::Rig rig(box.get(), 3, 40000.0, 4, constants);
    const Vector threes(4, 3.0);
    play(rig, threes, {10, 10, 10, 10}, "input 1");
    standin::box_send(box.get(), "int 2");
    play(rig, threes, {10, 11.25, 12.5, 13.75}, "vector A");
    rig.chain.set_inlet_channels(box.get(), 0, 1);
    expect_slot(box.get(), 1, 0.5, 8, -0.0625);
    expect_slot(box.get(), 2, 0.5, 8, 0.0625);
    EXPECT_EQ(box->last_lane + 1, 2) << "the control starts from the message selection";
    play(rig, threes, {15, 16.875, 18.75, 20.625}, "vector B");
    play(rig, threes, {22.5, 24.375, 26.25, 28.125}, "vector C");
    play(rig, threes, {30, 30, 30, 30}, "vector D");
}

// A setup before any vector has run finds nothing heard yet: the way of
// selecting that it hands over to starts as it would at the first setup
// with the message selection, without a fade.
TEST_F(SetupWhileRunningByHand, ASetupBeforeAnyVectorHasNothingToFadeFrom)
{
    struct Row {
        const char *name;
        int control_channels; // at the first setup; the second setup turns them over
    };
    const Row rows[] = {
        {"a control signal disconnected at once", 1},
        {"a control signal connected at once", 0},
    };
    for (const Row &row : rows) {
        Box box = make_box("lanepick~ 3 2 @ramptime 0.2");
        lanepick_test::Rig rig(box.get(), 3, 40000.0, 4, constants, row.control_channels);
        rig.chain.set_inlet_channels(box.get(), 0, 1 - row.control_channels);
        play(rig, {2, 2, 2, 2}, {20, 20, 20, 20}, row.name);
    }
}

} // namespace
