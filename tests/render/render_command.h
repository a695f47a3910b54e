// Running lanepick-render as a user does, in a folder of its own for each
// test. Needs LANEPICK_RENDER_COMMAND, the path of the program.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/commands.h"
#include "tests/files.h"

namespace lanepick_test {

// The command runs in work(), its standard output and error land beside it.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = test_folder("lanepick-render");
        std::filesystem::create_directories(work());
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path work() const { return root_ / "work"; }

    Result run(const std::string &args) const { return run_in(work(), "'" LANEPICK_RENDER_COMMAND "' " + args, root_); }

    // Runs the command with args, its standard input a pipe from the file input (in work()).
    Result run(const std::string &args, const std::string &input) const
    {
        return run_in(work(), "{ cat '" + input + "' | '" LANEPICK_RENDER_COMMAND "' " + args + "; }", root_);
    }

    // Runs the command with args in a shell, after setup (a limit, say, or a
    // variable for the command) and with its standard output sent to into
    // when given ("/dev/full", say) rather than to Result::out.
    Result run_shell(const std::string &setup, const std::string &args, const std::string &into = "") const
    {
        return run_in(
            work(), "{ " + setup + " '" LANEPICK_RENDER_COMMAND "' " + args + (into.empty() ? "" : " >" + into) + "; }",
            root_);
    }

    // Runs the command with args, its address space limited to kib KiB.
    Result run_limited(const std::string &args, long kib) const
    {
        return run_shell("ulimit -v " + std::to_string(kib) + ";", args);
    }

    // Runs the command with its standard output into a pipe, which cannot seek.
    Result run_piped(const std::string &args) const
    {
        std::string command = "cd '" + work().string() + "' && { '" LANEPICK_RENDER_COMMAND "' " + args + " 2>'" +
                              (root_ / "stderr").string() + "' </dev/null; echo $? >'" + (root_ / "status").string() +
                              "'; } | cat >'" + (root_ / "stdout").string() + "'";
        std::system(command.c_str());
        return {std::stoi("0" + slurp(root_ / "status")), slurp(root_ / "stdout"), slurp(root_ / "stderr")};
    }

    // Starts the command with args in work() in the background, with nothing
    // on its standard input, output and error and no core file; with stop
    // given, it stops itself there (LANEPICK_RENDER_TEST_STOP). The child's
    // pid, for the caller to wait for.
    pid_t start(const std::vector<std::string> &args, const std::string &stop = "") const
    {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(work().c_str()) != 0) _exit(127);
        if (!stop.empty()) setenv("LANEPICK_RENDER_TEST_STOP", stop.c_str(), 1);
        std::vector<char *> argv{const_cast<char *>(LANEPICK_RENDER_COMMAND)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    // Renders score text to text samples.
    std::vector<std::string> render_text(const std::string &score, Result *result = nullptr) const
    {
        spit(work() / "s.score", score);
        Result r = run("s.score -o s.txt");
        if (result != nullptr) *result = r;
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(slurp(work() / "s.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // A refused command: status 1, message its whole standard error, and
    // only the files left in the folder.
    void expect_refused(const Result &r, const std::string &message, const std::vector<std::string> &left) const
    {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message + "\n");
        EXPECT_EQ(files(), left);
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(work()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Whether folder holds the temporary file an output is written under
    // (its name has ".partial-" in it).
    static bool partial_file_in(const std::filesystem::path &folder)
    {
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(".partial-") != std::string::npos) return true;
        return false;
    }

    std::filesystem::path root_;
};

// Whether the renderer runs under AddressSanitizer or ThreadSanitizer, built
// as this suite is, whose shadow memory takes more address space than any
// limit a test sets.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool address_space_limited = false;
#else
constexpr bool address_space_limited = true;
#endif

} // namespace lanepick_test
