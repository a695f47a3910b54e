// Hints for slips in a score or on the command line: the name that was
// most likely meant, how to write a time, a byte order mark read past, and
// a box whose inputs nothing feeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/hints.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

struct NearestCase {
    const char *name;
    const char *word;
    const char *nearest; // "" for none
};

const std::vector<std::string> names = {"next", "int", "ramptime", "stepmode", "length", "--format", "--force"};

const NearestCase nearest_cases[] = {
    {"swapped_letters", "nxet", "next"},       {"swapped_letters_in_an_option", "--fromat", "--format"},
    {"missing_letter", "ramptim", "ramptime"}, {"two_slips_in_a_long_word", "stpemod", "stepmode"},
    {"short_word_two_slips_away", "nope", ""}, {"nothing_alike", "frobnicate", ""},
    {"letter_changed", "lenght", "length"},
};

class NearestName : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestName, IsASlipAwayOrNone)
{
    EXPECT_EQ(render::nearest_name(GetParam().word, names), GetParam().nearest);
}

INSTANTIATE_TEST_SUITE_P(Render, NearestName, ::testing::ValuesIn(nearest_cases), case_name<NearestCase>);

struct HintCase {
    const char *name;
    const char *score;   // written as s.score
    const char *args;    // after "s.score -o s.txt"
    const char *message; // standard error, whole
};

const HintCase hint_cases[] = {
    {"misspelt_statement", "box lanepick~ 1 1\nlenght 2 s\n", "",
     "s.score:2: expected a statement (box, rate, vector, length, input, control, channels, control-channels, "
     "inplace, at or every), found \"lenght\" (did you mean \"length\"?)"},
    {"misspelt_message", "box lanepick~ 2 1\ninput 1 const 1\nat 0 s nxet\n", "",
     "s.score:3: lanepick~: no method for \"nxet\" (did you mean \"next\"?)"},
    {"misspelt_score_action", "box lanepick~ 2 1\ninput 1 const 1\nat 0 s getconections\n", "",
     "s.score:3: lanepick~: no method for \"getconections\" (did you mean \"getconnections\"?)"},
    {"misspelt_attribute_as_a_message", "box lanepick~ 2 1\ninput 1 const 1\nat 0 s stepmod 1\n", "",
     "s.score:3: lanepick~: no method for \"stepmod\" (did you mean \"stepmode\"?)"},
    {"misspelt_creation_attribute", "box lanepick~ 2 1 @stpemode 1\ninput 1 const 1\n", "",
     "s.score:1: lanepick~: no attribute \"stpemode\" (did you mean \"stepmode\"?)"},
    {"unknown_message_without_a_near_name", "box lanepick~ 2 1\ninput 1 const 1\nat 0 s frobnicate\n", "",
     "s.score:3: lanepick~: no method for \"frobnicate\""},
    {"time_run_together_with_milliseconds", "box lanepick~ 1 1\nat 100ms int 1\n", "",
     "s.score:2: expected time (a number), found \"100ms\"; write \"100 ms\""},
    {"length_run_together_with_seconds", "box lanepick~ 1 1\nlength 2.5s\n", "",
     "s.score:2: expected length (a number), found \"2.5s\"; write \"2.5 s\""},
    {"step_run_together_with_samples", "box lanepick~ 1 1\ninput 1 steps 3samples 1 2\n", "",
     "s.score:2: expected step length (a number), found \"3samples\"; write \"3 samples\""},
    {"word_for_a_value_is_no_time", "box lanepick~ 1 1\ninput 1 const 2s\n", "",
     "s.score:2: expected the value (a number), found \"2s\""},
    {"misspelt_long_option", "box lanepick~ 1 1\ninput 1 const 1\n", "--fromat s16",
     "lanepick-render: The following arguments were not expected: s16 --fromat (did you mean \"--format\"?) "
     "(see lanepick-render --help)"},
    {"misspelt_long_option_with_its_value", "box lanepick~ 1 1\ninput 1 const 1\n", "--plto=s.png",
     "lanepick-render: The following argument was not expected: --plto=s.png (did you mean \"--plot\"?) "
     "(see lanepick-render --help)"},
};

class Hints : public RenderCommand, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, NameWhatWasMostLikelyMeant)
{
    spit(work() / "s.score", GetParam().score);
    expect_refused(run(std::string("s.score -o s.txt ") + GetParam().args), GetParam().message, {"s.score"});
}

INSTANTIATE_TEST_SUITE_P(Render, Hints, ::testing::ValuesIn(hint_cases), case_name<HintCase>);

TEST_F(RenderCommand, ByteOrderMarkAtTheStartOfAScoreIsReadPast)
{
    const std::string plain = "box lanepick~ 1 1\nlength 3 samples\ninput 1 const 0.5\n";
    spit(work() / "s.score", "\xEF\xBB\xBF" + plain);
    Result r = run("s.score -o s.txt -q");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(work() / "s.txt"), "0.5\n0.5\n0.5\n");
    spit(work() / "s.score", "\xEF\xBB\xBF" + plain + "speed 3\n");
    EXPECT_NE(run("s.score -o s.txt").err.find("s.score:4: expected a statement"), std::string::npos)
        << "the lines keep their numbers";
}

struct SilentCase {
    const char *name;
    const char *score;
    const char *warning; // "" for none
};

const SilentCase silent_cases[] = {
    {"box_without_input_lines", "rate 1000\nbox lanepick~ 2 1\nlength 3 samples\nat 0 s int 2\n",
     "s.score:2: warning: no \"input\" line gives the box's inputs a signal, so its output is silence\n"},
    {"variant_without_input_lines", "box mcs.lanepick~ 2 1\nlength 3 samples\n",
     "s.score:1: warning: no \"input\" line gives the box's inputs a signal, so its output is silence\n"},
    {"box_with_an_input_line", "box lanepick~ 2 1\nlength 3 samples\ninput 2 const 1\n", ""},
    {"variant_with_no_channels", "box mcs.lanepick~ 2 1\nchannels 0\nlength 3 samples\n", ""},
};

class SilentInputs : public RenderCommand, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentInputs, AreWarnedOfAndTheRenderIsWritten)
{
    spit(work() / "s.score", GetParam().score);
    Result r = run("s.score -o s.txt -q");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, GetParam().warning);
    EXPECT_TRUE(std::filesystem::exists(work() / "s.txt"));
}

INSTANTIATE_TEST_SUITE_P(Render, SilentInputs, ::testing::ValuesIn(silent_cases), case_name<SilentCase>);

} // namespace
