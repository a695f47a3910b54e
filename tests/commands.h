// Commands run as a user runs them, from a shell, each test in a folder of
// its own.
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

struct Result {
    int status;
    std::string out;
    std::string err;
};

// An empty folder under the system's temporary folder, named after the
// running test and this process, so that suites can run side by side.
inline std::filesystem::path test_folder(const std::string &tag)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (tag + "-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs a shell command line in folder with nothing on its standard input;
// its standard output and error land in the files stdout and stderr of logs.
inline Result run_in(const std::filesystem::path &folder, const std::string &command, const std::filesystem::path &logs)
{
    const std::string line = "cd '" + folder.string() + "' && " + command + " >'" + (logs / "stdout").string() +
                             "' 2>'" + (logs / "stderr").string() + "' </dev/null";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(logs / "stdout"), slurp(logs / "stderr")};
}

} // namespace lanepick_test
