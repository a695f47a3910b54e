// NaN and infinite output samples: counted in the summary with the time of
// the first, kept by float formats, written as 0 by integer ones with a warning;
// and samples that only become infinite in a 32-bit float file, counted and
// warned of alike.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// Finite samples past the range of 32-bit floats become infinite in an f32
// file; 3.4028235e38 rounds to the largest float and stays finite.
struct OverflowCase {
    const char *name;
    const char *level;   // of input 1
    const char *output;  // after "-o"
    const char *summary; // the last line on standard error
    const char *warning; // the line before it, or "" for none
    bool infinite;       // what the file holds, read back
};

const OverflowCase overflow_cases[] = {
    {"far_past_the_range_in_f32", "1e300", "s.wav",
     "lanepick-render: peak 0 (-inf dBFS), 64 non-finite sample(s), the first at 0 s (frame 0)",
     "lanepick-render: warning: the output has 64 sample(s) beyond the range of 32-bit floats, the first at 0 s "
     "(frame 0); f32 has no such values, so they are written as infinite",
     true},
    {"negative_past_the_range_in_f32", "-1e39", "s.wav",
     "lanepick-render: peak 0 (-inf dBFS), 64 non-finite sample(s), the first at 0 s (frame 0)",
     "lanepick-render: warning: the output has 64 sample(s) beyond the range of 32-bit floats, the first at 0 s "
     "(frame 0); f32 has no such values, so they are written as infinite",
     true},
    {"largest_float_in_f32", "3.4028235e38", "s.wav", "lanepick-render: peak 3.40282e+38 (770.64 dBFS)", "", false},
    {"just_past_the_largest_float_in_f32", "3.4028236e38", "s.wav",
     "lanepick-render: peak 0 (-inf dBFS), 64 non-finite sample(s), the first at 0 s (frame 0)",
     "lanepick-render: warning: the output has 64 sample(s) beyond the range of 32-bit floats, the first at 0 s "
     "(frame 0); f32 has no such values, so they are written as infinite",
     true},
    {"far_past_the_range_in_f64", "1e300", "s.wav --format f64", "lanepick-render: peak 1e+300 (6000.00 dBFS)", "",
     false},
};

class FloatOverflow : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(FloatOverflow, IsCountedAsNonFiniteWhereTheFormatMakesItSo)
{
    const OverflowCase &c = GetParam();
    spit(work() / "s.score", std::string("box lanepick~ 1 1\nlength 64 samples\ninput 1 const ") + c.level + "\n");
    const lanepick_test::Result r = run(std::string("s.score -o ") + c.output);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.err.substr(at, end - at));
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines.back(), c.summary);
    const bool warned = std::string(c.warning) != "";
    EXPECT_EQ(lines[lines.size() - 2], warned ? c.warning : lines[lines.size() - 2]);
    EXPECT_EQ(r.err.find("beyond the range") != std::string::npos, warned) << r.err;
    SF_INFO info{};
    SNDFILE *file = sf_open((work() / "s.wav").string().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    double samples[64] = {};
    ASSERT_EQ(sf_read_double(file, samples, 64), 64);
    sf_close(file);
    EXPECT_EQ(std::isinf(samples[63]), c.infinite) << samples[63];
}

INSTANTIATE_TEST_SUITE_P(Outputs, FloatOverflow, ::testing::ValuesIn(overflow_cases), case_name<OverflowCase>);

TEST_F(NonfiniteInteger, WarningOfFloatRangeKeepsToQuiet)
{
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 1e300\n");
    const lanepick_test::Result r = run("s.score -q -o s.wav");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("beyond the range of 32-bit floats"), std::string::npos) << r.err;
}
#endif

} // namespace
