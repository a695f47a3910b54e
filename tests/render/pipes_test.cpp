// Scores from standard input and outputs to standard output, through
// pipes, which cannot seek: the same bytes as the files, the event log out
// of the audio's way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/output.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

// Noise, a fade, samples past full scale, samples that are not finite, and
// an odd number of frames.
const char *score = "box lanepick~ 3 1 @ramptime 1\nlength 4801 samples\ninput 1 sine 440 1.5\ninput 2 noise\n"
                    "input 3 values 0.5 nan inf -inf 0.25\n"
                    "at 0.05 s int 2\nat 0.06 s getconnections\nat 0.09 s int 3\n";

// The two option strings of a row must ask for the same sample format, since the test compares
// their bytes one to one. A name becomes part of the test's name, so it has to be unique in the
// table and made of letters, digits and underscores.
struct PipeCase {
    const char *name;
    const char *file;   // the output as a file
    // Standard output has no name whose ending could say the kind, so --type says it here. Without
    // --type it carries WAV, as the first four rows show.
    const char *stream; // the same output to standard output
};

// The name after "-o " must be five characters long, as a.wav, a.txt and a.f64 are: the test cuts
// it out by position. A longer name would make it read the wrong path.
const PipeCase pipe_cases[] = {
    {"float_wav", "-o a.wav", "-o -"},
    {"double_wav", "-o a.wav --format f64", "-o - --format f64"},
    {"twenty_four_bit_wav", "-o a.wav --format s24", "-o - --format s24"},
    {"sixteen_bit_wav", "-o a.wav --format s16", "-o - --format s16"},
    {"text", "-o a.txt", "-o - --type txt"},
    {"doubles", "-o a.f64", "-o - --type f64"},
};

class StandardOutput : public RenderCommand, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(StandardOutput, HasTheBytesOfTheFileWithTheLogOnStandardError)
{
    const PipeCase &c = GetParam();
    // The skip looks at the file form, because "-o -" does not mention .wav even where the stream
    // is one.
    if (std::string(c.file).find(".wav") != std::string::npos && !render::can_write_wav())
        GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score", score);
    Result file = run(std::string("s.score ") + c.file);
    ASSERT_EQ(file.status, 0) << file.err;
    // From "-o a.wav --format f64" this takes the five characters after "-o ", which gives a.wav.
    const std::string written = slurp(work() / (std::string(c.file).substr(3, 5)));
    Result piped = run_piped(std::string("s.score ") + c.stream);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, written) << "through a pipe";
    // With the audio in a file the log goes to standard output, so file.out is the log expected
    // here. Only the start of standard error is compared, as the report of what was written
    // follows the log.
    EXPECT_EQ(piped.err.substr(0, file.out.size()), file.out) << "the event log first, on standard error";
    EXPECT_NE(piped.err.find("lanepick-render: wrote standard output\n"), std::string::npos) << piped.err;
    // The same options once more with standard output sent to a file, which can seek. The bytes
    // must not depend on which of the two the renderer finds.
    Result redirected = run(std::string("s.score ") + c.stream);
    ASSERT_EQ(redirected.status, 0) << redirected.err;
    EXPECT_EQ(redirected.out, written) << "into a file";
}

INSTANTIATE_TEST_SUITE_P(Render, StandardOutput, ::testing::ValuesIn(pipe_cases), case_name<PipeCase>);

TEST_F(RenderCommand, QuietStandardOutputCarriesOnlyTheAudio)
{
    spit(work() / "s.score", score);
    ASSERT_EQ(run("s.score -o a.txt -q").status, 0);
    Result r = run_piped("s.score -o - --type txt -q");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, slurp(work() / "a.txt"));
    // Without -q, standard error would hold the event log and the "wrote standard output" line.
    EXPECT_EQ(r.err, "");
}

TEST_F(RenderCommand, ScoreFromStandardInputPlaysAsTheFile)
{
    spit(work() / "s.score", score);
    Result file = run("s.score -o a.txt");
    ASSERT_EQ(file.status, 0) << file.err;
    // The second argument names the file that is piped in. The output is b.txt so that a.txt stays
    // as the reference.
    Result piped = run("- -o b.txt", "s.score");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(slurp(work() / "b.txt"), slurp(work() / "a.txt"));
    EXPECT_EQ(piped.out, file.out);
}

TEST_F(RenderCommand, ScoreFromStandardInputReadsInputFilesFromHere)
{
    spit(work() / "pad.txt", "0.5\n0.25\n");
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 3 samples\ninput 1 file pad.txt\n");
    Result r = run("- -o - --type txt -q", "s.score");
    ASSERT_EQ(r.status, 0) << r.err;
    // The file has two samples and the render three, so the last is 0. A score from standard input
    // has no folder of its own, and pad.txt is found in the folder the command runs in.
    EXPECT_EQ(r.out, "0.5\n0.25\n0\n");
}

struct PipeErrorCase {
    const char *name;
    const char *args;
    // Rows that name their score as an argument take /dev/null, so nothing arrives on the pipe.
    const char *input;   // standard input, in the folder
    const char *message; // standard error, whole
};

const PipeErrorCase pipe_error_cases[] = {
    {"score_from_standard_input_without_output", "-", "s.score",
     "lanepick-render: a score from standard input has no name to give the output; name it with -o (- for "
     "standard output)"},
    {"mistake_in_a_score_from_standard_input", "- -o s.txt", "bad.score",
     "stdin:2: expected a statement (box, rate, vector, length, input, control, channels, control-channels, "
     "inplace, at or every), found \"speed\""},
    {"type_for_a_file", "s.score -o s.txt --type txt", "/dev/null",
     "lanepick-render: --type is for -o -; the ending of a file's name says its kind"},
    {"format_for_text_on_standard_output", "s.score -o - --type txt --format s16", "/dev/null",
     "lanepick-render: --format is for .wav, .aiff and .flac outputs; standard output is .txt"},
    {"unknown_type", "s.score -o - --type mp3", "/dev/null",
     "lanepick-render: --type: mp3 not in {wav,txt,f64} (see lanepick-render --help)"},
};

class PipeErrors : public RenderCommand, public ::testing::WithParamInterface<PipeErrorCase> {};

TEST_P(PipeErrors, SayWhatIsWrongAndWriteNothing)
{
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 1\n");
    spit(work() / "bad.score", "box lanepick~ 1 1\nspeed 3\n");
    Result r = run(GetParam().args, GetParam().input);
    // The list is the folder's whole content in sorted order, so a leftover s.txt or a partial
    // file under another name would fail here too.
    expect_refused(r, GetParam().message, {"bad.score", "s.score"});
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Render, PipeErrors, ::testing::ValuesIn(pipe_error_cases), case_name<PipeErrorCase>);

// A mistake found once the box exists still comes before any audio.
TEST_F(RenderCommand, ConsoleErrorLeavesStandardOutputEmpty)
{
    // "-o -" without --type is WAV, so the run needs libsndfile to get as far as the bad message.
    if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 1\nat 0 s frobnicate\n");
    Result r = run_piped("s.score -o -");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

} // namespace
