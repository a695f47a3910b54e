// README's commands as written: its first score plays with the program
// that its two commands build, and uninstalling as it says, from prefixes
// of this test's own (~/.local and build/release replaced by the prefix and
// this build), leaves nothing of lanepick's behind and removes nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/commands.h"
#include "tests/files.h"

namespace fs = std::filesystem;

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

const fs::path build = LANEPICK_BUILD;

// The indented blocks of README's section of that title, each as one text.
std::vector<std::string> readme_blocks(const std::string &section)
{
    std::istringstream in(slurp(fs::path(LANEPICK_SOURCE) / "README.md"));
    std::vector<std::string> blocks;
    bool inside = false, in_block = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) inside = line == "## " + section;
        const bool code = inside && line.starts_with("    ");
        if (code && !in_block) blocks.emplace_back();
        if (code) blocks.back() += line.substr(4) + "\n";
        in_block = code;
    }
    return blocks;
}

// README's block that removes the files of manifest, and what follows it.
std::string uninstall_commands(const std::string &manifest)
{
    for (const std::string &block : readme_blocks("Install and uninstall"))
        if (block.find("rm -f < build/release/" + manifest + "\n") != std::string::npos) return block;
    return "";
}

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every file, link and folder below folder, folders with a "/" at the end.
std::set<std::string> tree(const fs::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        names.insert(entry.is_directory() && !entry.is_symlink() ? name + "/" : name);
    }
    return names;
}

// The first score, saved and played in a folder of its own with the
// command README gives, which names the program of the release build that
// README's two commands make (played here with this build's).
TEST(ReadmeFirstScore, PlaysAsWritten)
{
    const std::vector<std::string> two_commands = readme_blocks("Two commands");
    ASSERT_FALSE(two_commands.empty());
    EXPECT_NE(two_commands[0].find("cmake --workflow --preset release"), std::string::npos) << two_commands[0];
    const std::vector<std::string> blocks = readme_blocks("A first score");
    ASSERT_EQ(blocks.size(), 2u);
    const std::string program = "build/release/bin/lanepick-render ";
    ASSERT_TRUE(blocks[1].starts_with(program)) << blocks[1];

    const fs::path folder = lanepick_test::test_folder("lanepick-first-score");
    spit(folder / "first.score", blocks[0]);
    const std::string command = "'" LANEPICK_RENDER_COMMAND "' " + blocks[1].substr(program.size());
    const Result r = lanepick_test::run_in(folder, command.substr(0, command.find('\n')), folder);
    if (r.err.find("built without cairo") != std::string::npos) GTEST_SKIP() << "this build draws no plots";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(folder / "first.wav")) << r.err;
    EXPECT_TRUE(fs::exists(folder / "first.png")) << r.err;
    fs::remove_all(folder);
}

struct UninstallCase {
    const char *name;
    const char *component; // "" for the whole install
    const char *manifest;
    bool others;                     // other software in the prefix before
    std::set<std::string> left_over; // shared folders left in an empty prefix
};

class Uninstall : public ::testing::TestWithParam<UninstallCase> {
protected:
    // Installs write their manifests into the build, where the installed
    // tree suite reads them: put back as they were.
    void SetUp() override
    {
        root_ = lanepick_test::test_folder("lanepick-uninstall");
        for (const char *name : {"install_manifest.txt", "install_manifest_pd.txt"})
            if (fs::exists(build / name)) fs::copy_file(build / name, root_ / name);
    }
    void TearDown() override
    {
        for (const char *name : {"install_manifest.txt", "install_manifest_pd.txt"}) {
            std::error_code ignored;
            if (fs::exists(root_ / name))
                fs::copy_file(root_ / name, build / name, fs::copy_options::overwrite_existing);
            else
                fs::remove(build / name, ignored);
        }
        fs::remove_all(root_);
    }

    Result shell(const std::string &commands) const
    {
        spit(root_ / "commands.sh", commands);
        return lanepick_test::run_in(root_, "bash -e commands.sh", root_);
    }

    fs::path root_;
};

// Files of other software, in folders lanepick's install also uses.
void put_others(const fs::path &prefix)
{
    for (const char *name : {"bin/other-tool", "lib/libother.so", "lib/pd/extra/other~/other~.pd_linux",
                             "share/man/man1/other.1", "share/doc/other/README", "share/other/data"}) {
        fs::create_directories((prefix / name).parent_path());
        spit(prefix / name, "other\n");
    }
    fs::create_directories(prefix / "lib/empty-of-another");
}

TEST_P(Uninstall, AsReadmeSaysLeavesNothingOfOursAndTakesNothingElse)
{
    if (!LANEPICK_PD_BUILT) GTEST_SKIP() << "README's install holds the Pd package, which this build lacks";
    const UninstallCase &c = GetParam();
    const std::string commands = uninstall_commands(c.manifest);
    ASSERT_FALSE(commands.empty()) << "README gives no commands for " << c.manifest;
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(prefix);
    if (c.others) put_others(prefix);
    const std::set<std::string> before = tree(prefix);

    const std::string component = *c.component ? std::string(" --component ") + c.component : "";
    const Result installed = shell("cmake --install '" + build.string() + "'" + component + " --prefix '" +
                                   prefix.string() + "' >/dev/null\n");
    ASSERT_EQ(installed.status, 0) << installed.err;
    ASSERT_NE(tree(prefix), before);

    const Result removed = shell(replace_all(replace_all(commands, "~/.local", "'" + prefix.string() + "'"),
                                             "build/release", "'" + build.string() + "'"));
    EXPECT_EQ(removed.status, 0) << commands << removed.err;
    std::set<std::string> after = tree(prefix);
    if (!c.others) {
        EXPECT_EQ(after, c.left_over);
    } else {
        EXPECT_EQ(after, before);
    }
}

const std::set<std::string> shared_folders = {"bin/",   "lib/",       "lib/pd/",    "lib/pd/extra/",
                                              "share/", "share/doc/", "share/man/", "share/man/man1/"};

const UninstallCase uninstall_cases[] = {
    {"whole_install_in_an_empty_prefix", "", "install_manifest.txt", false, shared_folders},
    {"whole_install_beside_other_software", "", "install_manifest.txt", true, {}},
    {"pd_component_in_an_empty_prefix", "pd", "install_manifest_pd.txt", false, {"lib/", "lib/pd/", "lib/pd/extra/"}},
    {"pd_component_beside_other_software", "pd", "install_manifest_pd.txt", true, {}},
};
INSTANTIATE_TEST_SUITE_P(Readme, Uninstall, ::testing::ValuesIn(uninstall_cases), case_name<UninstallCase>);

} // namespace
