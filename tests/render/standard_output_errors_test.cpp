// Writes to standard output that fail (here to /dev/full, a device every
// write to which fails for want of space) fail the command with the
// system's words and leave its outputs as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/render/render_command.h"
#include "tools/render/errors.h"
#include "tools/render/output.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::spit;

struct FullCase {
    const char *name;
    const char *args;
    const char *message; // the whole of standard error; "" for none
    bool wav = false;    // needs .wav output
};

class StandardOutputFull : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<FullCase> {};

TEST_P(StandardOutputFull, FailsWithTheSystemsWords)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    if (GetParam().wav && !render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 64 samples\ninput 1 const 1\nat 0 s int 2\n");
    const lanepick_test::Result r = run_shell("", GetParam().args, "/dev/full");
    const std::string message = GetParam().message;
    EXPECT_EQ(r.status, message.empty() ? 0 : 1);
    EXPECT_EQ(r.err, message.empty() ? "" : message + "\n");
    if (!message.empty()) {
        EXPECT_EQ(files(), std::vector<std::string>{"s.score"}); // the event log's outputs stay unwritten
    }
}

const FullCase full_cases[] = {
    {"help", "--help", "lanepick-render: cannot write standard output: No space left on device"},
    {"version", "--version", "lanepick-render: cannot write standard output: No space left on device"},
    {"messages", "--messages", "lanepick-render: cannot write standard output: No space left on device"},
    {"event_log", "s.score -o s.txt",
     "lanepick-render: cannot write the event log to standard output: No space left on device"},
    {"text_samples", "s.score -o - --type txt -q",
     "lanepick-render: cannot write standard output: No space left on device"},
    {"raw_doubles", "s.score -o - --type f64 -q",
     "lanepick-render: cannot write standard output: No space left on device"},
    {"wav", "s.score -o - -q", "lanepick-render: cannot write standard output: No space left on device", true},
    // Nothing goes to standard output: nothing can fail there.
    {"quiet_render_to_a_file", "s.score -o s.txt -q", ""},
};
INSTANTIATE_TEST_SUITE_P(Render, StandardOutputFull, ::testing::ValuesIn(full_cases), case_name<FullCase>);

// A failure the system gave no cause for is still said as a failure.
TEST(ErrorText, IsNeverSuccess)
{
    EXPECT_EQ(render::error_text(0), "the system gave no reason");
    EXPECT_EQ(render::error_text(ENOSPC), "No space left on device");
}

} // namespace
