// The names a command writes under: two outputs that are one file are
// refused before anything is rendered, a plot is a .png, the demo's plot
// takes the name of its output, and a failed write names the output, never
// the temporary file written for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/output.h"
#include "tools/render/plot.h"

namespace fs = std::filesystem;

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

// With none, out.wav is a regular file of its own; with the others, out.wav and plot.png are two
// names that lead to the same contents.
enum class Link { none, symbolic, hard };

struct CollisionCase {
    const char *name;
    const char *args;    // after "s.score"; WORK is the folder the command runs in
    Link link;           // out.wav made a link to an earlier plot.png
    const char *message; // standard error, whole
};

// The first four are refused for the ending of the plot's name alone, even where it also names the
// output. In the last three the names differ and end as they should, so the collision shows only
// when the files behind the names are compared.
const CollisionCase collision_cases[] = {
    {"plot_of_the_output_name", "-o out.wav --plot out.wav", Link::none,
     "lanepick-render: --plot: the plot out.wav must end in .png (see lanepick-render --help)"},
    {"plot_of_the_output_name_from_here", "-o out.wav --plot ./out.wav", Link::none,
     "lanepick-render: --plot: the plot ./out.wav must end in .png (see lanepick-render --help)"},
    {"plot_of_the_output_name_absolute", "-o out.wav --plot WORK/out.wav", Link::none,
     "lanepick-render: --plot: the plot WORK/out.wav must end in .png (see lanepick-render --help)"},
    {"plot_that_is_not_a_png", "-o out.wav --plot x.jpg", Link::none,
     "lanepick-render: --plot: the plot x.jpg must end in .png (see lanepick-render --help)"},
    {"output_linked_to_the_plot", "-o out.wav --plot plot.png", Link::symbolic,
     "lanepick-render: the output out.wav and the plot plot.png are one file; name another with --plot"},
    {"output_hard_linked_to_the_plot", "-o out.wav --plot plot.png", Link::hard,
     "lanepick-render: the output out.wav and the plot plot.png are one file; name another with --plot"},
    {"output_linked_to_the_plot_from_elsewhere", "-o ./out.wav --plot WORK/plot.png", Link::symbolic,
     "lanepick-render: the output ./out.wav and the plot WORK/plot.png are one file; name another with --plot"},
};

// Puts the work folder's path in place of each WORK, in arguments and expected messages alike. The
// search starts again from the front after each replacement, so the path itself must not contain
// WORK, or the loop would not end.
std::string with_work(std::string text, const fs::path &work)
{
    for (size_t at = text.find("WORK"); at != std::string::npos; at = text.find("WORK"))
        text.replace(at, 4, work.string());
    return text;
}

class OutputCollisions : public RenderCommand, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(OutputCollisions, AreRefusedBeforeRenderingAndLeaveEveryFileAsItWas)
{
    if (!render::can_write_wav() || !render::can_plot()) GTEST_SKIP() << "built without libsndfile or cairo";
    const CollisionCase &c = GetParam();
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 0.5\n");
    spit(work() / "out.wav", "an earlier file");
    if (c.link != Link::none) {
        // The regular file has to go first, since a link cannot be created under a name that is
        // taken.
        fs::remove(work() / "out.wav");
        spit(work() / "plot.png", "an earlier file");
        // The symbolic link holds a bare name, which is resolved from the link's own folder. The
        // hard link needs the full path, since its target is looked up at once, from wherever the
        // test runs.
        if (c.link == Link::symbolic)
            fs::create_symlink("plot.png", work() / "out.wav");
        else
            fs::create_hard_link(work() / "plot.png", work() / "out.wav");
    }
    // Listed after the files and links are set up, so that the refusal is compared with the folder
    // as the command found it.
    const std::vector<std::string> before = files();
    Result r = run("s.score " + with_work(c.args, work()));
    expect_refused(r, with_work(c.message, work()), before);
    EXPECT_EQ(r.out, "") << "nothing is rendered";
    // Read through the link where there is one, so this one check covers the earlier plot as well
    // as the earlier output.
    EXPECT_EQ(slurp(work() / "out.wav"), "an earlier file");
}

INSTANTIATE_TEST_SUITE_P(Render, OutputCollisions, ::testing::ValuesIn(collision_cases), case_name<CollisionCase>);

// Standard output redirected to a file is one of the command's outputs: no
// output replaces it while the audio or the log goes there.
struct RedirectCase {
    const char *name;
    const char *args;    // after "s.score"
    const char *into;    // the file standard output is redirected to
    bool link;           // link.png made a link to same.png first
    const char *message; // standard error, whole; "" for a command that succeeds
};

// same.png is just where the shell sends standard output, be it audio or log. With -q no log goes
// to out.txt, so the output may take that name; in the last case the plot has a name of its own.
// Both of those succeed.
const RedirectCase redirect_cases[] = {
    {"plot_of_the_audio", "-o - --plot same.png", "same.png", false,
     "lanepick-render: standard output and the plot same.png are one file; name another with --plot"},
    {"plot_linked_to_the_audio", "-o - --plot link.png", "same.png", true,
     "lanepick-render: standard output and the plot link.png are one file; name another with --plot"},
    {"plot_of_the_log", "-o out.txt --plot same.png", "same.png", false,
     "lanepick-render: standard output and the plot same.png are one file; name another with --plot"},
    {"output_of_the_log", "-o out.txt", "out.txt", false,
     "lanepick-render: standard output (the event log) and the output out.txt are one file; send the log "
     "elsewhere, or give -q"},
    {"output_of_a_quiet_command", "-o out.txt -q", "out.txt", false, ""},
    {"plot_beside_the_audio", "-o - --type txt --plot other.png", "same.png", false, ""},
};

class RedirectedStandardOutput : public RenderCommand, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectedStandardOutput, IsOneOfTheOutputs)
{
    const RedirectCase &c = GetParam();
    if (!render::can_plot()) GTEST_SKIP() << "built without cairo";
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 0.5\n");
    // The link's own name differs from same.png and ends in .png, so only following it reveals the
    // collision.
    if (c.link) {
        spit(work() / "same.png", "");
        fs::create_symlink("same.png", work() / "link.png");
    }
    const Result r = run_shell("", "s.score " + std::string(c.args), c.into);
    if (std::string(c.message).empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        // For the quiet command this is the render that took the place of the redirected file; for
        // the plot beside the audio it is the audio sent to standard output.
        EXPECT_FALSE(slurp(work() / c.into).empty());
        return;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
    // The shell creates the file empty before the command starts, so it is there to read, and
    // anything in it would have come from the refused command.
    EXPECT_EQ(slurp(work() / c.into), "") << "nothing is rendered";
}

INSTANTIATE_TEST_SUITE_P(Render, RedirectedStandardOutput, ::testing::ValuesIn(redirect_cases),
                         case_name<RedirectCase>);

// An output that is a symbolic link writes the file it leads to, which
// takes the place of that file; the link stays.
struct LinkCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> links; // link, what it points to, made in order
    const char *output;                                     // after -o
    const char *written;                                    // the file that holds the render after it
    const char *message;                                    // standard error, whole, of a refused command; "" for none
};

// A relative target counts from the folder of the link: sub/l.txt pointing to real.txt leads to
// sub/real.txt, not to the real.txt beside the score. A refused command has an empty written name,
// which matches neither earlier file, so both are then checked for change.
const LinkCase link_cases[] = {
    {"to_a_file_beside_it", {{"l.txt", "real.txt"}}, "l.txt", "real.txt", ""},
    {"to_a_file_elsewhere", {{"l.txt", "sub/real.txt"}}, "l.txt", "sub/real.txt", ""},
    {"relative_to_its_own_folder", {{"sub/l.txt", "real.txt"}}, "sub/l.txt", "sub/real.txt", ""},
    {"to_a_file_not_there_yet", {{"l.txt", "new.txt"}}, "l.txt", "new.txt", ""},
    {"through_a_chain", {{"l2.txt", "sub/real.txt"}, {"l.txt", "l2.txt"}}, "l.txt", "sub/real.txt", ""},
    {"to_itself",
     {{"l.txt", "l.txt"}},
     "l.txt",
     "",
     "lanepick-render: cannot write the output l.txt: Too many levels of symbolic links"},
    {"to_a_folder",
     {{"l.txt", "sub"}},
     "l.txt",
     "",
     "lanepick-render: the output l.txt is a folder; only a regular file there would be replaced"},
    {"into_a_missing_folder",
     {{"l.txt", "nowhere/real.txt"}},
     "l.txt",
     "",
     "lanepick-render: the folder nowhere for the output l.txt does not exist"},
};

class OutputLinks : public RenderCommand, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(OutputLinks, WriteTheFileTheyLeadTo)
{
    const LinkCase &c = GetParam();
    // Made before the links and the file inside it; it is also the folder that one of the links
    // leads to.
    fs::create_directory(work() / "sub");
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 2 samples\ninput 1 const 0.5\n");
    // Two files of the same name in different folders, so that a link resolved from the wrong
    // folder overwrites the wrong one and is caught below.
    spit(work() / "real.txt", "an earlier file");
    spit(work() / "sub" / "real.txt", "an earlier file");
    for (const auto &[link, to] : c.links) fs::create_symlink(to, work() / link);
    const Result r = run(std::string("s.score -q -o ") + c.output);
    // is_symlink looks at the link itself without following it, so a link replaced by a regular
    // file fails here. This holds for refused commands too.
    for (const auto &[link, to] : c.links) EXPECT_TRUE(fs::is_symlink(work() / link)) << link << " stays a link";
    if (std::string(c.message) != "") {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(c.message) + "\n");
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
        // Two samples of the constant 0.5, a line each.
        EXPECT_EQ(slurp(work() / c.written), "0.5\n0.5\n");
    }
    // The file that was to be written is passed over by its name and the other must keep its text:
    // when sub/real.txt is written, real.txt is still the earlier file.
    for (const char *earlier : {"real.txt", "sub/real.txt"})
        EXPECT_TRUE(std::string(c.written) == earlier || slurp(work() / earlier) == "an earlier file") << earlier;
    // Both folders are searched, since a temporary file could be left beside the link or beside
    // the file it leads to.
    for (const fs::path &folder : {work(), work() / "sub"}) EXPECT_FALSE(partial_file_in(folder)) << folder;
}

INSTANTIATE_TEST_SUITE_P(Render, OutputLinks, ::testing::ValuesIn(link_cases), case_name<LinkCase>);

struct DemoCase {
    const char *name;
    const char *args;
    const char *folder;               // where the files land, in the command's folder
    std::vector<std::string> written; // sorted
};

// The plot takes the output's folder and stem, so sub/d2.txt gives sub/d2.png, unless --plot names
// another. The arguments name no score.
const DemoCase demo_cases[] = {
    {"plot_beside_the_output", "-o d2.wav -q", ".", {"d2.png", "d2.wav"}},
    {"plot_in_the_output_folder", "-o sub/d2.txt -q", "sub", {"d2.png", "d2.txt"}},
    {"plot_named_as_asked", "-o d2.wav --plot mine.png -q", ".", {"d2.wav", "mine.png"}},
};

class DemoOutputs : public RenderCommand, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoOutputs, NameThePlotAfterTheOutput)
{
    if (!render::can_write_wav() || !render::can_plot()) GTEST_SKIP() << "built without libsndfile or cairo";
    // For the folder "." this changes nothing, as the directory already exists.
    fs::create_directory(work() / GetParam().folder);
    Result r = run(GetParam().args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> written;
    // Directory order is unspecified, hence the sort before comparing. The lists must be equal, so
    // a leftover temporary file fails the test too.
    for (const auto &entry : fs::directory_iterator(work() / GetParam().folder))
        if (!entry.is_directory()) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Render, DemoOutputs, ::testing::ValuesIn(demo_cases), case_name<DemoCase>);

struct FailedWriteCase {
    const char *name;
    const char *output;
    const char *message_start; // of standard error
};

// The first two starts run to the line's end and so fix the reason given. For the WAV the reason
// is left open and only the name before it is checked.
const FailedWriteCase failed_write_cases[] = {
    {"text", "out.txt", "lanepick-render: cannot write out.txt: File too large\n"},
    {"doubles", "out.f64", "lanepick-render: cannot write out.f64: File too large\n"},
    {"wav", "out.wav", "lanepick-render: cannot write out.wav: "},
};

class FailedWrites : public RenderCommand, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrites, NameTheOutputAndLeaveNothing)
{
    const FailedWriteCase &c = GetParam();
    // Only the WAV case needs libsndfile; the text and doubles cases run without it.
    if (std::string(c.output).ends_with(".wav") && !render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    // One second is long enough to pass the limit in each format: as doubles, 48000 frames of 8
    // bytes are 384000 bytes against 1024.
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 1 s\ninput 1 sine 440\n");
    // Files end at 1 KiB, and a write past that fails instead of ending the command.
    Result r = run_shell("trap '' XFSZ; ulimit -f 1;", std::string("s.score -q -o ") + c.output);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with(c.message_start)) << r.err;
    EXPECT_EQ(r.err.find(".partial-"), std::string::npos) << r.err;
    // Neither a cut-off output nor its temporary file may remain beside the score.
    EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
}

INSTANTIATE_TEST_SUITE_P(Render, FailedWrites, ::testing::ValuesIn(failed_write_cases), case_name<FailedWriteCase>);

} // namespace
