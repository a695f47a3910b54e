// File inputs are read as far as the render needs them, converted ones with
// the same bits as when read whole, and a WAV cut short is warned of.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

class InputFileReading : public lanepick_test::RenderCommand {};

// A sparse file of 2 GB of zeros, for a render of 10 ms: read whole, it
// would not fit in the address space given.
TEST_F(InputFileReading, LargeDoublesFileIsReadOnlyAsFarAsTheRender)
{
    if (!lanepick_test::address_space_limited)
        GTEST_SKIP() << "no address space limit under a sanitizer with shadow memory";
    std::filesystem::resize_file((spit(work() / "big.f64", ""), work() / "big.f64"), uintmax_t{2} << 30);
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 10 ms\ninput 1 file big.f64\n");
    const lanepick_test::Result r = run_limited("s.score -o s.f64 -q", 1048576);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(work() / "s.f64"), 8u * 480u);
}

// What follows the frames the render reads is not looked at.
TEST_F(InputFileReading, TextFileIsReadOnlyAsFarAsTheRender)
{
    spit(work() / "in.txt", "0.5\n0.25\n0.125\n0.0625\nnot a number\n");
    spit(work() / "s.score", "box lanepick~ 2 1 @ramptime 0\nlength 4 samples\ninput 1 file in.txt\n");
    const lanepick_test::Result r = run("s.score -o s.txt -q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(work() / "s.txt"), "0.5\n0.25\n0.125\n0.0625\n");
}

// A .txt input's lines are read a bounded piece at a time: a number fits in
// 1024 characters, and a longer line is refused at its line, never read
// whole or taken for the end of the file.
struct TextLineCase {
    const char *name;
    std::string text;    // of in.txt
    std::string samples; // the render of its first four frames, or "" when refused
    std::string message; // the whole of standard error when refused
};

const std::string long_number = "0." + std::string(1022, '5'); // 1024 characters

const TextLineCase text_line_cases[] = {
    {"longest_line_is_read", "0.5\n" + long_number + "\n0.25\n0.75\n", "0.5\n0.55555555555555558\n0.25\n0.75\n", ""},
    {"longest_line_with_a_carriage_return", "0.5\n" + long_number + "\r\n0.25\n0.75",
     "0.5\n0.55555555555555558\n0.25\n0.75\n", ""},
    {"one_character_more_is_refused", "0.5\n" + long_number + "5\n0.25\n0.75\n", "",
     "s.score:3: in.txt:2: expected one number a line, found a line longer than 1024 characters\n"},
    {"last_line_without_its_line_end", "0.5\n0.25\n" + long_number + "5", "",
     "s.score:3: in.txt:3: expected one number a line, found a line longer than 1024 characters\n"},
    {"long_line_of_blanks", "0.5\n" + std::string(5000, ' ') + "\n0.25\n0.75\n", "",
     "s.score:3: in.txt:2: expected one number a line, found a line longer than 1024 characters\n"},
};

class TextInputLines : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<TextLineCase> {};

TEST_P(TextInputLines, AreReadAsFarAsANumberCanBe)
{
    spit(work() / "in.txt", GetParam().text);
    spit(work() / "s.score", "box lanepick~ 2 1 @ramptime 0\nlength 4 samples\ninput 1 file in.txt\n");
    const lanepick_test::Result r = run("s.score -o s.txt -q");
    if (GetParam().samples.empty()) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, GetParam().message);
        EXPECT_FALSE(std::filesystem::exists(work() / "s.txt"));
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurp(work() / "s.txt"), GetParam().samples);
    }
}

INSTANTIATE_TEST_SUITE_P(InputFileReading, TextInputLines, ::testing::ValuesIn(text_line_cases),
                         case_name<TextLineCase>);

// A line of 200 MB in a limited address space: read whole, it would not fit,
// and the failed read was once taken for the end of the file (silence).
TEST_F(InputFileReading, HugeTextLineIsRefusedInLittleMemory)
{
    if (!lanepick_test::address_space_limited)
        GTEST_SKIP() << "no address space limit under a sanitizer with shadow memory";
    {
        std::ofstream in(work() / "in.txt", std::ios::binary);
        in << "0.5\n0.25\n0.";
        const std::string digits(1 << 20, '5');
        for (int i = 0; i < 200; ++i) in << digits;
        in << "\n0.75\n";
    }
    spit(work() / "s.score", "box lanepick~ 2 1 @ramptime 0\nlength 4 samples\ninput 1 file in.txt\n");
    const lanepick_test::Result r = run_limited("s.score -o s.txt -q", 300000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "s.score:3: in.txt:3: expected one number a line, found a line longer than 1024 characters\n");
    EXPECT_FALSE(std::filesystem::exists(work() / "s.txt"));
}

#if defined(LANEPICK_HAVE_SNDFILE)
void write_wav(const std::filesystem::path &path, int rate, int frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<double> samples(2 * static_cast<size_t>(frames));
    uint32_t noise = 1;
    for (double &v : samples) {
        noise = noise * 1664525u + 1013904223u;
        v = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
    }
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
}

#if defined(LANEPICK_HAVE_SAMPLERATE)
struct ConvertCase {
    const char *name;
    int rate; // of the file, 10 s long; the score is at 48000 Hz
};

class ConvertedInput : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<ConvertCase> {};

// A short render reads a part of the file; its samples are those of the
// same frames of a render that reads it all.
TEST_P(ConvertedInput, ShortRenderHasTheBitsOfTheWholeFile)
{
    write_wav(work() / "in.wav", GetParam().rate, GetParam().rate * 10);
    const std::string box = "box lanepick~ 2 1 @ramptime 0\ninput 1 file in.wav channel 2\n";
    spit(work() / "short.score", box + "length 4800 samples\n");
    spit(work() / "whole.score", box + "length 480000 samples\n");
    ASSERT_EQ(run("short.score -o short.f64 -q").status, 0);
    ASSERT_EQ(run("whole.score -o whole.f64 -q").status, 0);
    const std::string part = slurp(work() / "short.f64");
    ASSERT_EQ(part.size(), 8u * 4800u);
    EXPECT_TRUE(slurp(work() / "whole.f64").compare(0, part.size(), part) == 0);
}

const ConvertCase convert_cases[] = {{"up_from_8000", 8000}, {"up_from_44100", 44100}, {"down_from_96000", 96000}};
INSTANTIATE_TEST_SUITE_P(Rates, ConvertedInput, ::testing::ValuesIn(convert_cases), case_name<ConvertCase>);
#endif

// Half of a WAV's data is cut off: the header still declares all of it.
TEST_F(InputFileReading, CutWavIsWarnedOfAtItsLine)
{
    write_wav(work() / "in.wav", 48000, 1000);
    const uintmax_t size = std::filesystem::file_size(work() / "in.wav");
    std::filesystem::resize_file(work() / "in.wav", size - 2000);
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 2000 samples\ninput 1 file in.wav\n");
    const lanepick_test::Result r = run("s.score -o s.f64 -q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("s.score:3: warning: in.wav is cut short: its header declares 1000 frames and the file "
                         "holds 500; silence follows"),
              std::string::npos)
        << r.err;
}

TEST_F(InputFileReading, WholeWavIsNotWarnedOf)
{
    write_wav(work() / "in.wav", 48000, 1000);
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 2000 samples\ninput 1 file in.wav\n");
    const lanepick_test::Result r = run("s.score -o s.f64 -q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}
#endif

} // namespace
