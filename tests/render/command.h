// lanepick-render run as a command in a folder of its own, for suites that
// check what it writes and says.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/files.h"

namespace lanepick_test {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Each test gets a folder; the command runs in work(), its standard output
// and error land beside it.
class RenderFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root_ = std::filesystem::temp_directory_path() / ("lanepick-render-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(work());
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path work() const { return root_ / "work"; }

    // Runs the renderer with args after the shell commands in before (such
    // as a ulimit), in work().
    CommandResult run(const std::string &args, const std::string &before = "") const
    {
        std::string command = "cd '" + work().string() + "' && " + before + " '" LANEPICK_RENDER_COMMAND "' " + args +
                              " >'" + (root_ / "stdout").string() + "' 2>'" + (root_ / "stderr").string() +
                              "' </dev/null";
        int status = std::system(("sh -c \"" + command + "\"").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(root_ / "stdout"), slurp(root_ / "stderr")};
    }

    std::filesystem::path root_;
};

// Whether the renderer runs under AddressSanitizer, built as this suite is,
// whose shadow memory takes more address space than any limit a test sets.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_limited = false;
#else
constexpr bool address_space_limited = true;
#endif

} // namespace lanepick_test
