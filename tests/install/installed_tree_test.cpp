// The tree cmake --install puts in place: each folder holds exactly its
// files, the manifest lists all of them, and the installed renderer, run from
// an unrelated folder with no library path set, plays the demo and every
// installed example with the same bits as the build tree's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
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
using lanepick_test::run_in;
using lanepick_test::slurp;
using lanepick_test::test_folder;

const fs::path prefix = LANEPICK_PREFIX;
const fs::path source = LANEPICK_SOURCE;
const std::string module_folder = std::string(LANEPICK_LIBDIR) + "/lanepick";

// Every file and link below folder, by its path relative to folder.
std::set<std::string> files_below(const fs::path &folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory() || it->is_symlink()) names.insert(fs::relative(it->path(), folder).string());
    return names;
}

std::set<std::string> example_files()
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(source / "examples"))
        if (entry.path().extension() == ".score") names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> doc_files()
{
    std::set<std::string> names;
    for (const std::string &name : files_below(source / "docs"))
        if (fs::path(name).extension() != ".1") names.insert(name);
    names.insert("LICENSE");
    names.insert("CHANGELOG.md");
    return names;
}

// A folder of the installed tree and the files it must hold, no more.
struct FolderCase {
    const char *name;
    std::string folder;
    std::set<std::string> files;
};

const FolderCase folder_cases[] = {
    {"programs", LANEPICK_BINDIR, {"lanepick-render"}},
    {"module_folder", module_folder, {"lanepick~.so", "libQuorAPI.so", "libQuorAudio.so"}},
    {"man_pages", std::string(LANEPICK_MANDIR) + "/man1", {"lanepick-render.1"}},
    {"examples", std::string(LANEPICK_DATADIR) + "/lanepick/examples", example_files()},
    {"docs", LANEPICK_DOCDIR, doc_files()},
};

class Folders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(Folders, HoldExactlyTheirFiles)
{
    EXPECT_EQ(files_below(prefix / GetParam().folder), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(InstalledTree, Folders, ::testing::ValuesIn(folder_cases), case_name<FolderCase>);

// Besides the folders above, only the Pd package's two folders may be installed.
TEST(InstalledTree, PutsNothingOutsideItsFolders)
{
    std::vector<std::string> owned = {"lib/pd/extra/lanepick~/", "lib/pd/extra/mcs.lanepick~/"};
    for (const FolderCase &c : folder_cases) owned.push_back(c.folder + "/");
    for (const std::string &name : files_below(prefix))
        EXPECT_TRUE(std::any_of(owned.begin(), owned.end(), [&](const std::string &folder) {
            return name.compare(0, folder.size(), folder) == 0;
        })) << name;
}

TEST(InstalledTree, ManifestListsEveryInstalledFile)
{
    std::set<std::string> listed;
    std::ifstream manifest(LANEPICK_MANIFEST);
    for (std::string line; std::getline(manifest, line);) listed.insert(line);
    std::set<std::string> installed;
    for (const std::string &name : files_below(prefix)) installed.insert((prefix / name).string());
    EXPECT_FALSE(installed.empty());
    EXPECT_EQ(listed, installed);
}

TEST(InstalledTree, CarriesTheLicenceAndTheChangelogAsTheyAre)
{
    const fs::path docs = prefix / LANEPICK_DOCDIR;
    EXPECT_EQ(slurp(docs / "LICENSE"), slurp(source / "LICENSE"));
    EXPECT_EQ(slurp(docs / "CHANGELOG.md"), slurp(source / "CHANGELOG.md"));
    EXPECT_NE(slurp(docs / "CHANGELOG.md").find("## [" LANEPICK_VERSION "]"), std::string::npos)
        << "CHANGELOG.md has no section for version " LANEPICK_VERSION;
}

// The man page as written, with the project's version in its title line.
TEST(InstalledTree, ManPageNamesTheVersion)
{
    std::string page = slurp(source / "docs/lanepick-render.1");
    const std::string title = "\"lanepick\" \"User Commands\"\n";
    ASSERT_EQ(page.find(title) + title.size(), page.find('\n') + 1) << "the title line ends otherwise";
    page.replace(page.find(title), title.size(), "\"lanepick " LANEPICK_VERSION "\" \"User Commands\"\n");
    EXPECT_EQ(slurp(prefix / LANEPICK_MANDIR / "man1/lanepick-render.1"), page);
}

// A folder of its own under the system's temporary folder, far from the
// build and the installed tree.
class Elsewhere : public ::testing::Test {
protected:
    void SetUp() override { root_ = test_folder("lanepick-installed"); }
    void TearDown() override { fs::remove_all(root_); }

    // Runs program in folder (made if need be) with nothing in the
    // environment but a search path for the shell's commands.
    Result run(const fs::path &program, const fs::path &folder, const std::string &args) const
    {
        fs::create_directories(folder);
        return run_in(folder, "env -i PATH=/usr/bin:/bin '" + program.string() + "' " + args, root_);
    }

    fs::path root_;
};

const fs::path installed_renderer = prefix / LANEPICK_BINDIR / "lanepick-render";

TEST_F(Elsewhere, InstalledRendererNamesTheVersion)
{
    Result r = run(installed_renderer, root_ / "work", "--version");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "lanepick-render " LANEPICK_VERSION "\n");
}

// The demo as README's first command plays it, or an installed example score.
struct PlayCase {
    std::string name;
    std::string installed_args;
    std::string build_args;
};

std::vector<PlayCase> play_cases()
{
    std::vector<PlayCase> cases = {{"demo", "", ""}};
    for (const std::string &file : example_files()) {
        const std::string stem = fs::path(file).stem().string();
        std::string name = stem;
        std::replace(name.begin(), name.end(), '-', '_');
        const fs::path installed = prefix / LANEPICK_DATADIR / "lanepick/examples" / file;
        cases.push_back({name, "'" + installed.string() + "' -o " + stem + ".txt",
                         "'" + (source / "examples" / file).string() + "' -o " + stem + ".txt"});
    }
    return cases;
}

class Plays : public Elsewhere, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(Plays, AsTheBuildTreeDoes)
{
    Result installed = run(installed_renderer, root_ / "installed", GetParam().installed_args);
    ASSERT_EQ(installed.status, 0) << installed.err;
    Result built = run(LANEPICK_RENDER_COMMAND, root_ / "built", GetParam().build_args);
    ASSERT_EQ(built.status, 0) << built.err;
    const std::set<std::string> written = files_below(root_ / "installed");
    EXPECT_FALSE(written.empty());
    ASSERT_EQ(written, files_below(root_ / "built"));
    for (const std::string &name : written)
        EXPECT_TRUE(slurp(root_ / "installed" / name) == slurp(root_ / "built" / name)) << name << " differs";
    EXPECT_EQ(installed.out, built.out);
}

INSTANTIATE_TEST_SUITE_P(InstalledRenderer, Plays, ::testing::ValuesIn(play_cases()), case_name<PlayCase>);

// Nothing in the installed files names the folder they were installed to.
TEST_F(Elsewhere, MovedTreeStillPlaysTheDemo)
{
    const fs::path moved = root_ / "moved";
    fs::copy(prefix, moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    Result r = run(moved / LANEPICK_BINDIR / "lanepick-render", root_ / "work", "-o demo.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(slurp(root_ / "work/demo.txt").empty());
}

} // namespace
