// A render stopped by a signal leaves nothing new behind: the files it was
// writing are removed, an earlier output stays as it was, and the program
// ends by that signal, as its caller expects.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/output.h"
#include "tools/render/platform.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::slurp;
using lanepick_test::spit;

// Whether the renderer is built with AddressSanitizer, whose own handler
// takes a segmentation fault, which the renderer then leaves to it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

struct SignalCase {
    const char *name;
    int signal_number;
    bool sanitizer_handles = false; // under AddressSanitizer, its handler's and not the renderer's
};

const SignalCase signal_cases[] = {
    {"interrupt", SIGINT},         {"terminate", SIGTERM}, {"hang_up", SIGHUP}, {"quit", SIGQUIT},
    {"broken_pipe", SIGPIPE},      {"alarm", SIGALRM},     {"user_1", SIGUSR1}, {"user_2", SIGUSR2},
    {"virtual_alarm", SIGVTALRM},  {"cpu_limit", SIGXCPU}, {"abort", SIGABRT},  {"segmentation_fault", SIGSEGV, true},
    {"first_real_time", SIGRTMIN},
};

// Ended as the signal would have ended it.
void expect_ended_by(int status, const SignalCase &c)
{
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal_number);
}

class StoppedRender : public RenderCommand, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StoppedRender, RemovesTheFilesItWasWriting)
{
    if (sanitized && GetParam().sanitizer_handles) GTEST_SKIP() << "the sanitizer's own handler takes it";
    // Long enough that no machine finishes it before the signal.
    std::string score = "box lanepick~ 16 1\nlength 100000 s\n";
    for (int k = 1; k <= 16; ++k) score += "input " + std::to_string(k) + " sine " + std::to_string(100 * k) + "\n";
    spit(work() / "long.score", score);
    spit(work() / "long.f64", "an earlier output");
    const pid_t pid = start({"long.score", "-o", "long.f64"});
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!partial_file_in(work()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(partial_file_in(work())) << "the render did not start writing";
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well into the render
    kill(pid, GetParam().signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    expect_ended_by(status, GetParam());
    EXPECT_EQ(files(), (std::vector<std::string>{"long.f64", "long.score"}));
    EXPECT_EQ(slurp(work() / "long.f64"), "an earlier output");
}

INSTANTIATE_TEST_SUITE_P(Render, StoppedRender, ::testing::ValuesIn(signal_cases), case_name<SignalCase>);

// The event log into a pipe that nobody reads: the log is flushed after the
// render and before the output is put in place, so SIGPIPE comes while the
// output is still a partial file.
TEST_F(RenderCommand, BrokenPipeOnTheLogRemovesThePartialOutput)
{
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 4800 samples\ninput 1 const 0.5\nat 1 ms getconnections\n");
    spit(work() / "s.wav", "an earlier output");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        if (chdir(work().c_str()) != 0) _exit(127);
        execl(LANEPICK_RENDER_COMMAND, LANEPICK_RENDER_COMMAND, "s.score", "-o", "s.wav", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    close(ends[0]);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, SIGPIPE) << "exit status " << status;
    EXPECT_EQ(files(), (std::vector<std::string>{"s.score", "s.wav"}));
    EXPECT_EQ(slurp(work() / "s.wav"), "an earlier output");
}

// A signal while the targets are being put in place waits until they are,
// then ends the program as it would have.
TEST(InterruptsHeld, MakeASignalWaitAndThenEndTheProgram)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lanepick-interrupts-held-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const pid_t pid = fork();
    if (pid == 0) {
        render::OutputSet set;
        spit(set.add((folder / "a.txt").string()), "new");
        {
            render::InterruptsHeld held;
            raise(SIGTERM);
            spit(folder / "went-on", "");
        }
        spit(folder / "outlived-the-signal", "");
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, SIGTERM);
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"went-on"}) << "the partial file is removed";
    std::filesystem::remove_all(folder);
}

} // namespace
