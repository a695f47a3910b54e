// Lines at or after the end of a render: queries there are answered in the
// state the render ended in, and what would only set up DSP again (dsp,
// control and channels actions, and their repeats) is left out, so that it
// costs no setup. Setups are counted by the render itself, not timed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tests/cases.h"
#include "tools/render/render.h"
#include "tools/render/score.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

struct Played {
    std::vector<double> out;
    std::string log;
    int64_t setups = 0;
};

Played play(const std::string &text)
{
    Played played;
    std::FILE *log = std::tmpfile();
    render::RenderOptions options;
    options.lenient = true;
    options.log = log;
    options.sink = [&](const double *samples, int count) {
        played.out.insert(played.out.end(), samples, samples + count);
    };
    played.setups = render::render_score(render::parse_score(text, "s.score"), options).setups;
    std::rewind(log);
    for (int c; (c = std::fgetc(log)) != EOF;) played.log += static_cast<char>(c);
    std::fclose(log);
    return played;
}

struct EndCase {
    const char *name;
    const char *score;
    const char *past_end; // lines at or after the end, added to the score
    int64_t setups;       // with them
};

class EventsAfterTheEnd : public ::testing::TestWithParam<EndCase> {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(standin::load_module(LANEPICK_MODULE_FILE, &error)) << error;
    }
};

// The output and the log are those of the score without the lines past the
// end, and the setups those of the score alone.
TEST_P(EventsAfterTheEnd, CostNoSetupAndChangeNoOutput)
{
    const Played alone = play(GetParam().score);
    const Played with = play(std::string(GetParam().score) + GetParam().past_end);
    EXPECT_EQ(with.setups, GetParam().setups);
    EXPECT_EQ(with.setups, alone.setups);
    EXPECT_EQ(with.out, alone.out);
    EXPECT_EQ(with.log, alone.log);
}

const EndCase end_cases[] = {
    // Each "control on" past the end once set up DSP for 1024 inputs again.
    {"control_and_dsp_repeats_of_many_inputs",
     "box lanepick~ 1024 2 @ramptime 5 @curve 1\nrate 192000\nvector 4096\nlength 1 samples\n"
     "control noise 4 253262810\nevery 64 samples dsp off\n",
     "every 1 samples from 1 ms to 50 ms control on\n", 1},
    {"dsp_on_after_dsp_off", "box lanepick~ 2 1\nlength 64 samples\ninput 1 const 1\nat 0 s dsp off\n",
     "every 1 samples from 64 samples to 10000 samples dsp on\nat 1 s dsp off\n", 1},
    {"control_off_and_on", "box lanepick~ 3 1\nlength 100 samples\ninput 1 const 1\ncontrol const 2\n",
     "at 80 samples control off\nevery 2 samples from 100 samples to 5000 samples control on\n", 1},
    {"channels_of_the_multichannel_inlet", "box mcs.lanepick~ 4 1\nchannels 2\nlength 64 samples\ninput 1 const 1\n",
     "every 1 samples from 64 samples to 20000 samples channels 3\n", 1},
    {"dsp_on_before_the_end_is_still_a_setup",
     "box lanepick~ 2 1\nvector 32\nlength 64 samples\ninput 1 const 1\nat 0 s dsp off\nat 32 samples dsp on\n",
     "at 64 samples dsp off\nat 64 samples dsp on\n", 2},
};
INSTANTIATE_TEST_SUITE_P(Render, EventsAfterTheEnd, ::testing::ValuesIn(end_cases), case_name<EndCase>);

class QueriesAfterTheEnd : public EventsAfterTheEnd {};

// Messages past the end still reach the box in order, and a query after
// them answers in the state they leave; DSP actions among them change
// nothing a query sees.
TEST_F(QueriesAfterTheEnd, SeeTheStateTheRenderEndedIn)
{
    const std::string score = "box lanepick~ 3 1\nlength 64 samples\ninput 1 const 1\nat 0 s int 2\n";
    const Played played = play(
        score + "at 1 s dsp off\nat 1 s control off\nat 2 s int 3\nat 3 s getconnections\nat 3 s assist inlet 3\n");
    EXPECT_EQ(played.setups, 1);
    EXPECT_EQ(played.log, "0 connectionschanged\n"
                          "0 connectionschanged\n"
                          "64 connectionschanged\n"
                          "64 getconnections {\"numins\": 3, \"numouts\": 1, \"exclusive\": 3, \"version\": 1, "
                          "\"ramptime\": 0.0, \"enablegain\": 0, \"connections\": [{\"in\": 2, \"out\": 0, \"gain\": "
                          "1.0}]}\n"
                          "64 assist inlet 3 \"(signal) Input 3 (Open)\"\n");
}

} // namespace
