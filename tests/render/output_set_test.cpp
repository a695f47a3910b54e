// A command's files replace their targets all together or not at all, and
// only regular files are ever replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/files.h"
#include "tools/render/output.h"

namespace fs = std::filesystem;

namespace {

using lanepick_test::slurp;
using lanepick_test::spit;

// Gives each test an empty folder named after it, so different tests do not disturb one another.
// It is cleared before use as well as after, since an interrupted run may have left files there.
class OutputSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ =
            fs::temp_directory_path() /
            ("lanepick-output-set-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Counts what lies directly in the folder, directories and temporary files included, so that
    // leftovers show in the number.
    int entries() const
    {
        int n = 0;
        for ([[maybe_unused]] const auto &e : fs::directory_iterator(folder_)) ++n;
        return n;
    }

    fs::path folder_;
};

TEST_F(OutputSetTest, ReplacesEveryOlderTarget)
{
    const fs::path a = folder_ / "a.txt", b = folder_ / "b.png";
    spit(a, "old a");
    spit(b, "old b");
    {
        // add returns the path to write the new contents to, and the target changes at commit. The
        // set is destroyed before the checks, so they see its cleanup too.
        render::OutputSet set;
        spit(set.add(a.string()), "new a");
        spit(set.add(b.string()), "new b");
        set.commit();
    }
    EXPECT_EQ(slurp(a), "new a");
    EXPECT_EQ(slurp(b), "new b");
    EXPECT_EQ(entries(), 2);
}

TEST_F(OutputSetTest, FolderAppearingAtOneTargetLeavesEveryTargetAsItWas)
{
    const fs::path a = folder_ / "a.txt", b = folder_ / "b.png";
    spit(a, "old a");
    {
        render::OutputSet set;
        spit(set.add(a.string()), "new a");
        spit(set.add(b.string()), "new b");
        // Created after add, so the obstacle is met in commit. It stands at the second target,
        // where replacing the first without undoing it would show in a.txt.
        fs::create_directory(b);
        EXPECT_THROW(set.commit(), std::runtime_error);
    }
    EXPECT_EQ(slurp(a), "old a");
    EXPECT_TRUE(fs::is_directory(b));
    EXPECT_EQ(entries(), 2);
}

TEST_F(OutputSetTest, UncommittedSetLeavesNothingBehind)
{
    {
        render::OutputSet set;
        spit(set.add((folder_ / "a.txt").string()), "new a");
    }
    EXPECT_EQ(entries(), 0);
}

} // namespace
