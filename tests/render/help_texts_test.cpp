// The texts that explain the command say what they mean as a reader sees
// them: --help's lines end as whole sentences, and the man page, as groff
// sets it, keeps every character of its examples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/cases.h"
#include "tests/render/render_command.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::Result;

class HelpTexts : public lanepick_test::RenderCommand {};

// The line of an option in --help, from its names to the end of its text.
std::string help_line(const std::string &help, const std::string &names)
{
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);)
        if (line.find("  " + names + " ") == 0) return line;
    return "";
}

TEST_F(HelpTexts, QuietLineEndsItsSentence)
{
    const Result r = run("--help");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = help_line(r.out, "-q,--quiet");
    EXPECT_TRUE(line.ends_with("; warnings and errors still go to standard error")) << line;
    EXPECT_NE(line.find("no progress line"), std::string::npos) << line;
}

// Text in the man page as groff sets it for a terminal.
struct ManCase {
    const char *name;
    const char *text;
};

class ManPage : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<ManCase> {};

TEST_P(ManPage, ShowsItsExamplesAsTyped)
{
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
    const Result r = lanepick_test::run_in(
        work(), "groff -man -Tutf8 -P-cbou -ww '" LANEPICK_SOURCE "/docs/lanepick-render.1'", root_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "groff's warnings";
    EXPECT_NE(r.out.find(GetParam().text), std::string::npos) << r.out;
}

const ManCase man_cases[] = {
    {"dictionary_example", "setdictionary {\"connections\": [{\"in\": 1, \"out\": 0, \"gain\": 1.0}]}"},
};
INSTANTIATE_TEST_SUITE_P(Render, ManPage, ::testing::ValuesIn(man_cases), case_name<ManCase>);

} // namespace
