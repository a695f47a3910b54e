// NaN and infinite output samples: counted in the summary with the time of
// the first, kept by float formats, written as 0 by integer ones with a warning.
#include <gtest/gtest.h>

#include <string>

#include "tests/cases.h"
#include "tests/render/render_command.h"

#ifdef LANEPICK_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::slurp;
using lanepick_test::spit;

// Input 1, NaN, is selected from frame 64 to frame 128 (two vectors), then
// input 2, at 2.0.
const char *const score = "box lanepick~ 2 0 @ramptime 0\nlength 256 samples\ninput 1 const nan\ninput 2 const 2\n"
                          "at 64 samples int 1\nat 128 samples int 2\n";

struct SummaryCase {
    const char *name;
    const char *output;
    const char *summary; // the last line on standard error
    bool warned;         // that non-finite samples are written as 0
};

class NonfiniteSummary : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(NonfiniteSummary, CountsThemAndSaysWhereTheFirstIs)
{
    const SummaryCase &c = GetParam();
    spit(work() / "s.score", score);
    const lanepick_test::Result r = run(std::string("s.score -o ") + c.output);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_EQ(last, std::string(c.summary) + "\n");
    EXPECT_EQ(r.err.find("written as 0") != std::string::npos, c.warned) << r.err;
}

const SummaryCase summary_cases[] = {
    {"text", "s.txt",
     "lanepick-render: peak 2 (6.02 dBFS), 64 non-finite sample(s), the first at 0.00133333 s (frame 64)", false},
#ifdef LANEPICK_HAVE_SNDFILE
    {"float_wav", "s.wav --format f32",
     "lanepick-render: peak 2 (6.02 dBFS), 64 non-finite sample(s), the first at 0.00133333 s (frame 64)", false},
    {"sixteen_bit_wav", "s.wav --format s16",
     "lanepick-render: peak 2 (6.02 dBFS), 128 sample(s) clipped, 64 non-finite sample(s), the first at 0.00133333 s "
     "(frame 64)",
     true},
#endif
};
INSTANTIATE_TEST_SUITE_P(Outputs, NonfiniteSummary, ::testing::ValuesIn(summary_cases), case_name<SummaryCase>);

#ifdef LANEPICK_HAVE_SNDFILE
// Integer samples: 0 where the output is NaN, full scale where it is 2.0.
class NonfiniteInteger : public lanepick_test::RenderCommand {};

TEST_F(NonfiniteInteger, AreWrittenAsSilence)
{
    spit(work() / "s.score", score);
    ASSERT_EQ(run("s.score -q -o s.wav --format s16").status, 0);
    SF_INFO info{};
    SNDFILE *file = sf_open((work() / "s.wav").string().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    short samples[256] = {};
    ASSERT_EQ(sf_read_short(file, samples, 256), 256);
    sf_close(file);
    for (int i = 0; i < 256; ++i) {
        const int expected = i < 64 ? 0 : i < 128 ? 0 : 32767;
        ASSERT_EQ(samples[i], expected) << "frame " << i;
    }
}
#endif

} // namespace
