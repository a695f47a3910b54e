// A render stopped by a signal leaves nothing new behind: the files it was
// writing are removed, an earlier output stays as it was, and the program
// ends by that signal, as its caller expects.
#include <gtest/gtest.h>

#include <fcntl.h>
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

struct SignalCase {
    const char *name;
    int signal_number;
};

const SignalCase signal_cases[] = {
    {"interrupt", SIGINT},
    {"terminate", SIGTERM},
    {"hang_up", SIGHUP},
};

class StoppedRender : public RenderCommand, public ::testing::WithParamInterface<SignalCase> {
protected:
    // Starts the command in work() with its output thrown away.
    pid_t start(const std::vector<std::string> &args) const
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (chdir(work().c_str()) != 0) _exit(127);
            std::vector<char *> argv{const_cast<char *>(LANEPICK_RENDER_COMMAND)};
            for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    bool partial_file_there() const
    {
        for (const std::string &name : files())
            if (name.find(".partial-") != std::string::npos) return true;
        return false;
    }
};

TEST_P(StoppedRender, RemovesTheFilesItWasWriting)
{
    // Long enough that no machine finishes it before the signal.
    std::string score = "box lanepick~ 16 1\nlength 100000 s\n";
    for (int k = 1; k <= 16; ++k) score += "input " + std::to_string(k) + " sine " + std::to_string(100 * k) + "\n";
    spit(work() / "long.score", score);
    spit(work() / "long.f64", "an earlier output");
    const pid_t pid = start({"long.score", "-o", "long.f64"});
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!partial_file_there() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(partial_file_there()) << "the render did not start writing";
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well into the render
    kill(pid, GetParam().signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, GetParam().signal_number);
    EXPECT_EQ(files(), (std::vector<std::string>{"long.f64", "long.score"}));
    EXPECT_EQ(slurp(work() / "long.f64"), "an earlier output");
}

INSTANTIATE_TEST_SUITE_P(Render, StoppedRender, ::testing::ValuesIn(signal_cases), case_name<SignalCase>);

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
