// Two commands writing the same outputs at once: the second puts its files in
// place only after the first is done, so that the outputs are the complete
// set of one command, never a mix, and neither fails. Each command is stopped
// at a chosen point by the test-only LANEPICK_RENDER_TEST_STOP, so that the
// other runs exactly there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/plot.h"

namespace fs = std::filesystem;

namespace {

using lanepick_test::RenderCommand;
using lanepick_test::slurp;
using lanepick_test::spit;

// A command started in the background, killed if the test ends before it does.
class Started {
public:
    explicit Started(pid_t pid) : pid_(pid) {}
    ~Started()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Whether the command stopped itself at its point, rather than ending.
    bool stopped()
    {
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
        if (WIFSTOPPED(status)) return true;
        ended_ = true;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    void go_on() const { kill(pid_, SIGCONT); }
    // The exit status, once it has ended; -1 when a signal ended it.
    int status()
    {
        int status = 0;
        if (!ended_ && waitpid(pid_, &status, 0) == pid_) {
            ended_ = true;
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exit_;
    }

private:
    pid_t pid_;
    bool ended_ = false;
    int exit_ = -1;
};

class ConcurrentCommit : public RenderCommand {
protected:
    void SetUp() override
    {
        RenderCommand::SetUp();
        spit(work() / "a.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 0.25\n");
        spit(work() / "b.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 0.75\n");
    }
};

// The first command is stopped with its output in place and its plot not yet;
// the second, started then, finds the folder taken and waits; once both have
// ended, both outputs are the second's, whole.
TEST_F(ConcurrentCommit, SecondCommandWaitsAndLeavesItsWholeSet)
{
    if (!render::can_plot()) GTEST_SKIP() << "built without cairo";
    ASSERT_EQ(run("b.score -q -o ref.txt --plot ref.png").status, 0);
    spit(work() / "out.txt", "an earlier output");
    Started first(start({"a.score", "-q", "-o", "out.txt", "--plot", "out.png"}, "commit"));
    ASSERT_TRUE(first.stopped()) << "the first command did not stop in its commit";
    EXPECT_EQ(slurp(work() / "out.txt").substr(0, 4), "0.25");
    EXPECT_FALSE(fs::exists(work() / "out.png"));
    Started second(start({"b.score", "-q", "-o", "out.txt", "--plot", "out.png"}, "lock-wait"));
    ASSERT_TRUE(second.stopped()) << "the second command put its files in place while the first did";
    second.go_on();
    first.go_on();
    EXPECT_EQ(first.status(), 0);
    EXPECT_EQ(second.status(), 0);
    EXPECT_EQ(slurp(work() / "out.txt"), slurp(work() / "ref.txt"));
    EXPECT_EQ(slurp(work() / "out.png"), slurp(work() / "ref.png"));
    EXPECT_EQ(files(), (std::vector<std::string>{"a.score", "b.score", "out.png", "out.txt", "ref.png", "ref.txt"}));
}

// A command writing elsewhere does not wait.
TEST_F(ConcurrentCommit, CommandInAnotherFolderGoesOn)
{
    fs::create_directory(work() / "other");
    Started first(start({"a.score", "-q", "-o", "out.txt", "--plot", "out.png"}, "commit"));
    ASSERT_TRUE(first.stopped());
    Started second(start({"b.score", "-q", "-o", "other/out.txt"}, "lock-wait"));
    EXPECT_FALSE(second.stopped()) << "it waited";
    EXPECT_EQ(second.status(), 0);
    first.go_on();
    EXPECT_EQ(first.status(), 0);
    EXPECT_EQ(slurp(work() / "other" / "out.txt").substr(0, 4), "0.75");
}

// The temporary file of an output that is a link lies beside the file the
// link leads to, where it is renamed.
TEST_F(ConcurrentCommit, PartialFileOfALinkLiesBesideItsTarget)
{
    if (!render::can_plot()) GTEST_SKIP() << "built without cairo";
    fs::create_directory(work() / "sub");
    fs::create_symlink("sub/real.png", work() / "l.png");
    Started first(start({"a.score", "-q", "-o", "out.txt", "--plot", "l.png"}, "commit"));
    ASSERT_TRUE(first.stopped());
    EXPECT_TRUE(partial_file_in(work() / "sub")) << "the plot's partial file";
    EXPECT_FALSE(partial_file_in(work()));
    first.go_on();
    EXPECT_EQ(first.status(), 0);
    EXPECT_TRUE(fs::is_symlink(work() / "l.png"));
    EXPECT_TRUE(fs::is_regular_file(work() / "sub" / "real.png"));
}

} // namespace
