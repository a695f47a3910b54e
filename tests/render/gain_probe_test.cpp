// The renders that measure gain lanes: with a set of inputs at 1.0 and the
// others at 0.0, the output is what a render of the same score with those
// inputs as constant signals gives, however the chain is set up again on
// the way (DSP off and on, the control inlet, the multichannel inlet's
// channels, in-place output).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tests/cases.h"
#include "tools/render/render.h"
#include "tools/render/score.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

struct ProbeCase {
    const char *name;
    const char *score; // without input lines
    std::vector<int> set;
};

class GainProbe : public ::testing::TestWithParam<ProbeCase> {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(standin::load_module(LANEPICK_MODULE_FILE, &error)) << error;
    }
};

std::vector<double> rendered(const render::Score &score, std::vector<bool> solo)
{
    std::vector<double> out;
    render::RenderOptions options;
    options.solo = std::move(solo);
    options.sink = [&](const double *samples, int count) { out.insert(out.end(), samples, samples + count); };
    render::render_score(score, options);
    return out;
}

TEST_P(GainProbe, GivesTheOutputOfConstantInputs)
{
    const ProbeCase &c = GetParam();
    std::string reference = c.score;
    std::vector<bool> solo(9, false);
    for (int k : c.set) {
        reference += "input " + std::to_string(k) + " const 1\n";
        solo[static_cast<size_t>(k)] = true;
    }
    const std::vector<double> want = rendered(render::parse_score(reference, "reference.score"), {});
    const std::vector<double> got = rendered(render::parse_score(c.score, "s.score"), solo);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;
}

const ProbeCase probe_cases[] = {
    {"changes_and_fades",
     "box lanepick~ 4 1 @ramptime 1\nlength 500 samples\nvector 16\nat 100 samples int 2\n"
     "at 200 samples int 3\nat 300 samples next\n",
     {2, 3}},
    {"dsp_off_and_on",
     "box lanepick~ 4 2 @ramptime 1\nlength 500 samples\nvector 16\nat 96 samples dsp off\n"
     "at 160 samples dsp on\nat 200 samples int 1\n",
     {1, 2}},
    {"control_on_and_off",
     "box lanepick~ 4 1\nlength 500 samples\nvector 8\ncontrol steps 40 samples 1 2 3 4\n"
     "at 0 s control on\nat 250 samples control off\nat 300 samples int 4\n",
     {2, 4}},
    {"channels_drop_and_grow",
     "box mcs.lanepick~ 4 4 @ramptime 1\nlength 600 samples\nvector 16\nchannels 4\n"
     "at 100 samples channels 2\nat 300 samples channels 4\nat 400 samples int 3\n",
     {2, 3, 4}},
    {"in_place_output",
     "box lanepick~ 3 1 @ramptime 1\ninplace on\nlength 300 samples\nvector 32\n"
     "at 64 samples int 3\ncontrol const 2\nat 200 samples control on\n",
     {1, 2, 3}},
    {"short_last_vector", "box lanepick~ 2 1 @ramptime 1\nlength 101 samples\nvector 64\nat 64 samples int 2\n", {2}},
};
INSTANTIATE_TEST_SUITE_P(Scores, GainProbe, ::testing::ValuesIn(probe_cases), case_name<ProbeCase>);

} // namespace
