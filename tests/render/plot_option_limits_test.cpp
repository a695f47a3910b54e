// Numbers past any render in --plot-window and --plot-inputs: a window is
// clamped to the render, an input number is refused as typed.
#include <gtest/gtest.h>

#include <string>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/plot.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

// At 8000 Hz the render has 8000 frames, with a change of input in the middle, so a window that
// ended too early would give a different picture.
const char *fade_score = "box lanepick~ 2 1 @ramptime 100\nrate 8000\nlength 1 s\n"
                         "input 1 sine 440 0.5\ninput 2 noise 0.5\nat 0.5 s int 2\n";

struct WindowCase {
    const char *name;
    const char *window; // drawn as "0s-" is
};

// The rows overflow in different ways at 8000 Hz: 1e18 s is 8e21 frames, more than a 64-bit
// integer holds, and 1e305 s is past the largest double, so it becomes infinite. Converting either
// to an integer before clamping would be undefined.
const WindowCase window_cases[] = {
    {"end_far_past_the_render", "0s-1e300s"},
    {"end_past_every_frame_count", "0s-1e18s"},
    {"end_infinite_in_frames", "0-1e305"},
    {"end_in_milliseconds_far_past", "0ms-1e303ms"},
};

class FarWindowEnds : public RenderCommand, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FarWindowEnds, DrawTheRenderToItsEnd)
{
    if (!render::can_plot()) GTEST_SKIP() << "built without cairo";
    spit(work() / "s.score", fade_score);
    // The open window "0s-" gives the reference picture.
    Result whole = run("s.score -o s.txt -q --plot whole.png --plot-window 0s-");
    ASSERT_EQ(whole.status, 0) << whole.err;
    Result far = run(std::string("s.score -o s.txt -q --plot far.png --plot-window ") + GetParam().window);
    ASSERT_EQ(far.status, 0) << far.err;
    // Equal bytes also mean that the window's text as typed is not drawn into the picture.
    EXPECT_EQ(slurp(work() / "far.png"), slurp(work() / "whole.png"));
}

INSTANTIATE_TEST_SUITE_P(Render, FarWindowEnds, ::testing::ValuesIn(window_cases), case_name<WindowCase>);

// The message repeats the number in the user's spelling, so 1e300 must come back as "1e300" and
// not as a converted or clamped value.
struct InputsCase {
    const char *name;
    const char *args;
    const char *message; // standard error, whole
};

// A number that is finite but too large is reported as past the box's inputs. Infinity is not
// taken as a number at all, and the message then quotes the whole argument: "1-inf", not just
// "inf".
const InputsCase inputs_cases[] = {
    {"input_past_every_integer", "--plot-inputs 99999999999999999999",
     "lanepick-render: --plot-inputs: input 99999999999999999999 is past the box's 2 input(s)"},
    {"range_ending_past_every_integer", "--plot-inputs 1-1e300",
     "lanepick-render: --plot-inputs: input 1e300 is past the box's 2 input(s)"},
    {"infinite_input", "--plot-inputs inf",
     "lanepick-render: --plot-inputs: expected input numbers and ranges such as 17-32 or 1,3,5-8, found \"inf\" "
     "(see lanepick-render --help)"},
    {"range_to_infinity", "--plot-inputs 1-inf",
     "lanepick-render: --plot-inputs: expected input numbers and ranges such as 17-32 or 1,3,5-8, found \"1-inf\" "
     "(see lanepick-render --help)"},
    {"input_the_box_lacks", "--plot-inputs 3", "lanepick-render: --plot-inputs: input 3 is past the box's 2 input(s)"},
    {"window_starting_far_past_the_render", "--plot-window 1e300s-",
     "lanepick-render: --plot-window: \"1e300s-\" starts at or after the end of the render"},
};

class HugePlotNumbers : public RenderCommand, public ::testing::WithParamInterface<InputsCase> {};

TEST_P(HugePlotNumbers, AreRefusedAsTyped)
{
    if (!render::can_plot()) GTEST_SKIP() << "built without cairo";
    spit(work() / "s.score", fade_score);
    // Only the score may be left, so neither the samples nor the picture was written, although the
    // samples alone could have been.
    expect_refused(run(std::string("s.score -o s.txt --plot s.png ") + GetParam().args), GetParam().message,
                   {"s.score"});
}

// With the audio on standard output, every refusal comes before its first byte.
TEST_P(HugePlotNumbers, AreRefusedBeforeAnyAudioOnStandardOutput)
{
    if (!render::can_plot()) GTEST_SKIP() << "built without cairo";
    spit(work() / "s.score", fade_score);
    // With the audio on standard output the event log goes to standard error. The whole of
    // standard error is compared, so a log line printed before the refusal would fail as well.
    const Result r = run_piped(std::string("s.score -o - --type txt --plot s.png ") + GetParam().args);
    expect_refused(r, GetParam().message, {"s.score"});
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Render, HugePlotNumbers, ::testing::ValuesIn(inputs_cases), case_name<InputsCase>);

} // namespace
