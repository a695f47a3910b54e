// The names a command writes under: two outputs that are one file are
// refused before anything is rendered, a plot is a .png, the demo's plot
// takes the name of its output, and a failed write names the output, never
// the temporary file written for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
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

enum class Link { none, symbolic, hard };

struct CollisionCase {
    const char *name;
    const char *args;    // after "s.score"; WORK is the folder the command runs in
    Link link;           // out.wav made a link to an earlier plot.png
    const char *message; // standard error, whole
};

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
        fs::remove(work() / "out.wav");
        spit(work() / "plot.png", "an earlier file");
        if (c.link == Link::symbolic)
            fs::create_symlink("plot.png", work() / "out.wav");
        else
            fs::create_hard_link(work() / "plot.png", work() / "out.wav");
    }
    const std::vector<std::string> before = files();
    Result r = run("s.score " + with_work(c.args, work()));
    expect_refused(r, with_work(c.message, work()), before);
    EXPECT_EQ(r.out, "") << "nothing is rendered";
    EXPECT_EQ(slurp(work() / "out.wav"), "an earlier file");
}

INSTANTIATE_TEST_SUITE_P(Render, OutputCollisions, ::testing::ValuesIn(collision_cases), case_name<CollisionCase>);

struct DemoCase {
    const char *name;
    const char *args;
    const char *folder;               // where the files land, in the command's folder
    std::vector<std::string> written; // sorted
};

const DemoCase demo_cases[] = {
    {"plot_beside_the_output", "-o d2.wav -q", ".", {"d2.png", "d2.wav"}},
    {"plot_in_the_output_folder", "-o sub/d2.txt -q", "sub", {"d2.png", "d2.txt"}},
    {"plot_named_as_asked", "-o d2.wav --plot mine.png -q", ".", {"d2.wav", "mine.png"}},
};

class DemoOutputs : public RenderCommand, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoOutputs, NameThePlotAfterTheOutput)
{
    if (!render::can_write_wav() || !render::can_plot()) GTEST_SKIP() << "built without libsndfile or cairo";
    fs::create_directory(work() / GetParam().folder);
    Result r = run(GetParam().args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> written;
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

const FailedWriteCase failed_write_cases[] = {
    {"text", "out.txt", "lanepick-render: cannot write out.txt: File too large\n"},
    {"doubles", "out.f64", "lanepick-render: cannot write out.f64: File too large\n"},
    {"wav", "out.wav", "lanepick-render: cannot write out.wav: "},
};

class FailedWrites : public RenderCommand, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrites, NameTheOutputAndLeaveNothing)
{
    const FailedWriteCase &c = GetParam();
    if (std::string(c.output).ends_with(".wav") && !render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 1 s\ninput 1 sine 440\n");
    // Files end at 1 KiB, and a write past that fails instead of ending the command.
    Result r = lanepick_test::run_in(
        work(), std::string("trap '' XFSZ; ulimit -f 1; '" LANEPICK_RENDER_COMMAND "' s.score -q -o ") + c.output,
        root_);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with(c.message_start)) << r.err;
    EXPECT_EQ(r.err.find(".partial-"), std::string::npos) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
}

INSTANTIATE_TEST_SUITE_P(Render, FailedWrites, ::testing::ValuesIn(failed_write_cases), case_name<FailedWriteCase>);

} // namespace
