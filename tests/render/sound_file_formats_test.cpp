// Sound files by their endings: .aiff in every sample format and .flac in
// the integer ones, read back through libsndfile; a .wav too large for a
// WAV's 32-bit sizes is written as RF64, the same bytes to a file and to
// standard output; an .aiff too large is refused before rendering. The
// 4 GiB limits are lowered for the test with LANEPICK_RENDER_TEST_SIZE_LIMIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/output.h"

#ifdef LANEPICK_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

// A fade between a tone past full scale and a quiet one, odd in length.
const char *score = "box lanepick~ 2 1 @ramptime 2\nrate 8000\nlength 401 samples\ninput 1 sine 440 1.5\n"
                    "input 2 sine 100 0.25\nat 20 ms int 2\n";

#ifdef LANEPICK_HAVE_SNDFILE
// What libsndfile makes of a written file: the format word, container and sample type together,
// and the samples as doubles. A file that fails to open leaves format 0 and no samples.
struct ReadBack {
    int format = 0;
    std::vector<double> samples;
};

// The file must be mono, since the buffer gets one double per frame while sf_readf_double stores
// one per channel of each frame. A failed open is recorded without ending the test, so callers get
// an empty result and their own comparisons must cope with it.
ReadBack read_back(const std::string &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the reason the last open failed.
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    ReadBack r;
    if (file == nullptr) return r;
    r.format = info.format;
    r.samples.resize(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_readf_double(file, r.samples.data(), info.frames), info.frames);
    sf_close(file);
    return r;
}

// A tolerance of 0 also marks the float formats: their samples are compared unclamped, and
// exactly.
struct FormatCase {
    const char *name;
    const char *args; // after "s.score -q"
    const char *file; // written
    int format;       // libsndfile's, read back
    double tolerance; // of a sample within full scale; integers clip beyond it
};

// The integer tolerances are one step of the format: 1/32768 for 16 bits, 1/8388608 for 24. The
// row without a --format for each ending pins its default, f32 for .aiff and s24 for .flac, and
// s.AIF covers both the short ending and capitals.
const FormatCase format_cases[] = {
    {"aiff_by_default", "-o s.aiff", "s.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0},
    {"aiff_f64", "-o s.aiff --format f64", "s.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 0.0},
    {"aiff_s24", "-o s.aiff --format s24", "s.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1.0 / (1 << 23)},
    {"aif_s16", "-o s.AIF --format s16", "s.AIF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1.0 / (1 << 15)},
    {"flac_by_default", "-o s.flac", "s.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0 / (1 << 23)},
    {"flac_s16", "-o s.flac --format s16", "s.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0 / (1 << 15)},
};

class SoundFileFormats : public RenderCommand, public ::testing::WithParamInterface<FormatCase> {};

// The score is rendered twice, first to raw doubles as the reference and then to the format under
// test, so the expected samples come from the renderer itself and the test judges just the file
// format.
TEST_P(SoundFileFormats, ReadBackAsRendered)
{
    const FormatCase &c = GetParam();
    // The .aiff rows still run in a build that cannot write .flac.
    if (!render::can_write(".flac") && std::string(c.file).ends_with(".flac")) GTEST_SKIP() << "no FLAC";
    spit(work() / "s.score", score);
    ASSERT_EQ(run("s.score -q -o s.f64").status, 0);
    const std::string doubles = slurp(work() / "s.f64");
    // An .f64 output is bare 8-byte doubles with no header, so the byte count over 8 is the sample
    // count: 3208 bytes make the score's 401 samples.
    std::vector<double> expected(doubles.size() / 8);
    std::memcpy(expected.data(), doubles.data(), doubles.size());
    const Result r = run(std::string("s.score -q ") + c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const ReadBack back = read_back((work() / c.file).string());
    EXPECT_EQ(back.format, c.format);
    // This has to stop the test on a mismatch, because the loop below indexes both vectors by the
    // expected length.
    ASSERT_EQ(back.samples.size(), expected.size());
    const bool clips = c.tolerance > 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Integer formats clip, and the 1.5 tone goes past full scale. A reference of 1.4 becomes
        // 1.0; the largest 16-bit sample reads back as 32767/32768, which is off by 1/32768, just
        // inside the tolerance.
        const double want = clips ? std::clamp(expected[i], -1.0, 1.0) : expected[i];
        // A 32-bit file holds the double rounded to float, so that rounded value must come back
        // bit for bit; comparing with the double itself would fail for most sine samples.
        const double single = static_cast<float>(expected[i]);
        // The f64 row takes the other branch, where its tolerance of 0 makes ASSERT_NEAR an exact
        // comparison.
        if (c.format == (SF_FORMAT_AIFF | SF_FORMAT_FLOAT))
            ASSERT_EQ(back.samples[i], single) << "frame " << i;
        else
            ASSERT_NEAR(back.samples[i], want, c.tolerance) << "frame " << i;
    }
    // Nothing in the file depends on when it was written.
    const std::string bytes = slurp(work() / c.file);
    // The second render writes to the same name, so the first file's bytes had to be taken before
    // it.
    ASSERT_EQ(run(std::string("s.score -q ") + c.args).status, 0);
    EXPECT_EQ(slurp(work() / c.file), bytes);
}

INSTANTIATE_TEST_SUITE_P(Render, SoundFileFormats, ::testing::ValuesIn(format_cases), case_name<FormatCase>);
#endif

struct RefusalCase {
    const char *name;
    const char *score;
    const char *args;    // after "s.score"
    const char *message; // standard error, whole
};

// The clash is between ending and --format, in the ending alone, or, in the last row, between
// .flac and the rate set inside the score, so that refusal depends on the score's contents as well
// as the arguments.
const RefusalCase refusal_cases[] = {
    {"flac_of_floats", "box lanepick~ 1 1\nlength 8 samples\n", "-o s.flac --format f32",
     "lanepick-render: a .flac holds no floats: give --format s24 (its default) or s16 for s.flac"},
    {"flac_of_doubles", "box lanepick~ 1 1\nlength 8 samples\n", "-o s.flac --format f64",
     "lanepick-render: a .flac holds no floats: give --format s24 (its default) or s16 for s.flac"},
    {"format_of_text", "box lanepick~ 1 1\nlength 8 samples\n", "-o s.txt --format s16",
     "lanepick-render: --format is for .wav, .aiff and .flac outputs; s.txt is .txt"},
    {"unknown_ending", "box lanepick~ 1 1\nlength 8 samples\n", "-o s.ogg",
     "lanepick-render: --output: the output s.ogg must end in .wav, .aiff, .flac, .txt or .f64, or be - for "
     "standard output (see lanepick-render --help)"},
    {"flac_rate_past_its_range", "box lanepick~ 1 1\nrate 1000000\nlength 8 samples\n", "-o s.flac",
     "lanepick-render: cannot write the output s.flac: Error : flac does not support this sample rate."},
};

class SoundFileRefusals : public RenderCommand, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SoundFileRefusals, ComeBeforeRendering)
{
    // The skip covers every row: those for .txt and .ogg also expect messages that list .flac.
    if (!render::can_write(".flac")) GTEST_SKIP() << "no FLAC";
    spit(work() / "s.score", GetParam().score);
    const Result r = run(std::string("s.score ") + GetParam().args);
    expect_refused(r, GetParam().message, {"s.score"});
    // These arguments leave out -q, so an event log would show up here had rendering begun.
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Render, SoundFileRefusals, ::testing::ValuesIn(refusal_cases), case_name<RefusalCase>);

#ifdef LANEPICK_HAVE_SNDFILE
// With the size fields' limit lowered to what a WAV of the render needs,
// the render is a WAV; one byte less, and it is RF64, the same bytes on
// standard output, read back whole.
struct LargeCase {
    const char *name;
    const char *format;
};

const LargeCase large_cases[] = {{"f32", "f32"}, {"f64", "f64"}, {"s24", "s24"}, {"s16", "s16"}};

// The setup that lowers the size fields' limit to limit bytes.
std::string size_limit(int64_t limit)
{
    return "LANEPICK_RENDER_TEST_SIZE_LIMIT=" + std::to_string(limit);
}

class LargeWav : public RenderCommand, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeWav, PastTheSizeFieldsIsRf64)
{
    const std::string format = std::string(" --format ") + GetParam().format;
    spit(work() / "s.score", score);
    ASSERT_EQ(run("s.score -q -o plain.wav" + format).status, 0);
    const std::string plain = slurp(work() / "plain.wav");
    // The RIFF size leaves out the file's first eight bytes. A plain file of 1000 bytes needs a
    // limit of 992: at 992 it stays a WAV, at 991 it turns into RF64.
    const int64_t needed = static_cast<int64_t>(plain.size()) - 8;

    ASSERT_EQ(run_shell(size_limit(needed), "s.score -q -o fits.wav" + format).status, 0);
    EXPECT_EQ(slurp(work() / "fits.wav"), plain) << "a WAV as ever";

    // This run goes without -q because the note about RF64 is looked for on standard error.
    const Result file = run_shell(size_limit(needed - 1), "s.score -o large.wav" + format);
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_NE(file.err.find("large.wav (RF64: past 4 GiB, a WAV's limit)\n"), std::string::npos) << file.err;
    const std::string large = slurp(work() / "large.wav");
    EXPECT_EQ(large.substr(0, 4), "RF64");
    // libsndfile's PEAK chunk carries a time stamp, which could make the piped render below differ
    // from this file.
    EXPECT_EQ(large.find("PEAK"), std::string::npos) << "no chunk with the time of writing";
    const ReadBack back = read_back((work() / "large.wav").string());
    // Just the container is compared, as the sample type changes with the row.
    EXPECT_EQ(back.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(back.samples, read_back((work() / "plain.wav").string()).samples);

    // A pipe cannot be rewound to fill in sizes afterwards, so equal bytes show that the header
    // was right when first written.
    const Result piped = run_shell(size_limit(needed - 1), "s.score -q -o -" + format);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, large) << "standard output";
}

INSTANTIATE_TEST_SUITE_P(Render, LargeWav, ::testing::ValuesIn(large_cases), case_name<LargeCase>);

TEST_F(RenderCommand, AiffPastItsSizeFieldsIsRefusedBeforeRendering)
{
    spit(work() / "s.score", score);
    ASSERT_EQ(run("s.score -q -o plain.aiff").status, 0);
    const int64_t size = static_cast<int64_t>(slurp(work() / "plain.aiff").size());
    // An AIFF's FORM size also leaves out the first eight bytes, so the file needs a limit of size
    // - 8 and gets one less. For 1000 bytes the limit is 991, and the largest file allowed is 991
    // + 8 = 999, the size - 1 in the message.
    const Result r = run_shell(size_limit(size - 9), "s.score -o s.aiff");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lanepick-render: the output s.aiff would take " + std::to_string(size) +
                         " bytes; an .aiff holds at most " + std::to_string(size - 1) +
                         "; use .wav (RF64 past 4 GiB), .flac or .f64\n");
    EXPECT_EQ(r.out, "") << "nothing is rendered";
    EXPECT_FALSE(std::filesystem::exists(work() / "s.aiff"));
}

// The real limit: a WAV's RIFF size, which counts every byte after the
// first eight, ends at 2^32 - 1.
struct LimitCase {
    const char *name;
    const char *format;
    render::SampleFormat sample;
    int64_t bytes; // of a frame
};

// Frames of 8, 4 and 2 bytes keep the data chunk even, so the overhead measured on one frame holds
// for any count. Frames of 3 bytes would bring in RIFF's pad byte at odd counts.
const LimitCase limit_cases[] = {
    {"f64", "f64", render::SampleFormat::f64, 8},
    {"f32", "f32", render::SampleFormat::f32, 4},
    {"s16", "s16", render::SampleFormat::s16, 2},
};

class WavLimit : public RenderCommand, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(WavLimit, IsWhereTheRiffSizeEnds)
{
    const LimitCase &c = GetParam();
    spit(work() / "one.score", "box lanepick~ 1 1\nlength 1 samples\n");
    ASSERT_EQ(run(std::string("one.score -q -o one.wav --format ") + c.format).status, 0);
    const int64_t overhead = static_cast<int64_t>(slurp(work() / "one.wav").size()) - c.bytes;
    // The division rounds down to whole frames. With an overhead of 80 bytes, f64 gives
    // (4294967295 + 8 - 80) / 8 = 536870902 frames, and one more would overrun the size field. The
    // sum passes 32 bits, hence int64_t.
    const int64_t last = (int64_t{0xffffffff} + 8 - overhead) / c.bytes; // the most frames a WAV holds
    EXPECT_FALSE(render::large_wav(c.sample, last));
    EXPECT_TRUE(render::large_wav(c.sample, last + 1));
}

INSTANTIATE_TEST_SUITE_P(Render, WavLimit, ::testing::ValuesIn(limit_cases), case_name<LimitCase>);

// The sample data alone decides these: 540000000 frames of 8 bytes are 4.32 GB and 552960000 are
// 4.42 GB, both past 4294967295, while 518400000 frames of 4 bytes are 2.07 GB.
TEST(WavLimit, IsPassedByTheLongRendersOfTheIssue)
{
    EXPECT_TRUE(render::large_wav(render::SampleFormat::f64, 540000000)) << "540 s at 1 MHz";
    EXPECT_TRUE(render::large_wav(render::SampleFormat::f64, int64_t{48000} * (3 * 3600 + 720))) << "3.2 h";
    EXPECT_FALSE(render::large_wav(render::SampleFormat::f32, int64_t{3} * 3600 * 48000)) << "3 hours of f32";
}
#endif

} // namespace
