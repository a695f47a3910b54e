// What a score's text may hold and what it may cost: a NUL byte is refused
// at its line, the text after a message's name is bounded, and a score
// takes at most 20 times its size in memory, or says at its line that
// memory ran out.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/render/render_command.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::Result;
using lanepick_test::spit;

// "<NUL>" in a case stands for a NUL byte.
std::string with_nul(std::string text)
{
    for (size_t at = text.find("<NUL>"); at != std::string::npos; at = text.find("<NUL>"))
        text.replace(at, 5, std::string(1, '\0'));
    return text;
}

struct NulCase {
    const char *name;
    const char *score;
    const char *message; // after "FILE:"
};

class NulBytes : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<NulCase> {};

TEST_P(NulBytes, AreRefusedAtTheirLine)
{
    spit(work() / "s.score", with_nul(GetParam().score));
    expect_refused(run("s.score -o s.txt"), std::string("s.score:") + GetParam().message, {"s.score"});
    expect_refused(run("- -o s.txt", "s.score"), std::string("stdin:") + GetParam().message, {"s.score"});
}

const NulCase nul_cases[] = {
    {"in_a_message_argument", "box lanepick~ 3 1\nlength 64 samples\nat 0 ms int 2<NUL>5\n",
     "3: expected text, found a NUL byte at column 14"},
    {"in_an_attribute_value", "box lanepick~ 3 1\nat 0 s ramptime 10<NUL>junk\n",
     "2: expected text, found a NUL byte at column 19"},
    {"in_the_box_line", "box lanepick~ 2<NUL> 1\n", "1: expected text, found a NUL byte at column 16"},
    {"in_a_comment", "box lanepick~ 2 1 # a note<NUL>\n", "1: expected text, found a NUL byte at column 27"},
    {"first_after_the_byte_order_mark", "\xEF\xBB\xBF<NUL>box lanepick~ 2 1\n",
     "1: expected text, found a NUL byte at column 1"},
    {"on_a_line_of_its_own", "box lanepick~ 2 1\n\n<NUL>\n", "3: expected text, found a NUL byte at column 1"},
};
INSTANTIATE_TEST_SUITE_P(ScoreText, NulBytes, ::testing::ValuesIn(nul_cases), case_name<NulCase>);

struct LongTextCase {
    const char *name;
    const char *before; // the line up to the long text
    const char *after;  // what closes it
    const char *message;
};

class LongActionText : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<LongTextCase> {};

// One byte past 1 MiB of arguments is refused before anything is made of them.
TEST_P(LongActionText, IsRefusedAtItsLine)
{
    const std::string filler((size_t{1} << 20) + 1 - std::string(GetParam().after).size(), '1');
    spit(work() / "s.score", std::string("box lanepick~ 2 1\n") + GetParam().before + filler + GetParam().after + "\n");
    expect_refused(run("s.score -o s.txt"), GetParam().message, {"s.score"});
}

const LongTextCase long_text_cases[] = {
    {"message", "at 0 s set ", "", "s.score:2: expected at most 1 MiB of text after \"set\", found 1048577 bytes"},
    {"attribute", "at 0 s ramptime ", "",
     "s.score:2: expected at most 1 MiB of text after \"ramptime\", found 1048577 bytes"},
    {"dictionary", "at 0 s setdictionary {\"a\": ", "}",
     "s.score:2: expected at most 1 MiB of text after \"setdictionary\", found 1048583 bytes"},
};
INSTANTIATE_TEST_SUITE_P(ScoreText, LongActionText, ::testing::ValuesIn(long_text_cases), case_name<LongTextCase>);

// Scores of 8 MiB, each of one kind of line that costs the most memory for
// its bytes.
struct ShapeCase {
    const char *name;
    std::string line; // repeated to fill the score
    bool one_line;    // the line's words repeated on one line instead
};

// A dictionary of nearly 1 MiB, the most a line may hold.
std::string dictionary_line()
{
    std::string line = "at 0 s setdictionary {\"a\": [0";
    while (line.size() < (size_t{1} << 20) - 8) line += ",0";
    return line + "]}\n";
}

constexpr size_t shape_bytes = size_t{8} << 20;

std::string shaped(const ShapeCase &c)
{
    std::string score = "box lanepick~ 2 1\nlength 64 samples\ninput 1 const 0\n";
    const std::string &line = c.line;
    if (c.one_line) {
        score += "input 2 values";
        while (score.size() + line.size() < shape_bytes) score += line;
        return score + "\n";
    }
    while (score.size() + line.size() < shape_bytes) score += line;
    return score;
}

// The shapes that keep something of every line.
const ShapeCase shape_cases[] = {
    {"one_values_line", " 0", true},
    {"at_lines", "at 0 s 1\n", false},
    {"every_lines", "every 1 s 1\n", false},
    {"queries", "at 0 s getconnections\n", false},
    {"dictionaries", dictionary_line(), false},
};

class ScoreMemory : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<ShapeCase> {};

// The program itself needs less than 40 MiB here; 64 MiB leaves room.
TEST_P(ScoreMemory, IsAtMostTwentyTimesTheScore)
{
    if (!lanepick_test::address_space_limited)
        GTEST_SKIP() << "no address space limit under a sanitizer with shadow memory";
    spit(work() / "s.score", shaped(GetParam()));
    const long kib = (64l << 10) + 20 * static_cast<long>(shape_bytes >> 10);
    const Result r = run_limited("s.score -o s.txt -q", kib);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
}

// Too little memory for the score: one line saying so, at the score's line
// where there is one, and nothing written.
TEST_P(ScoreMemory, RunningOutIsSaidAtTheScore)
{
    if (!lanepick_test::address_space_limited)
        GTEST_SKIP() << "no address space limit under a sanitizer with shadow memory";
    spit(work() / "s.score", shaped(GetParam()));
    for (const long kib : {32l << 10, 44l << 10, 56l << 10}) {
        const Result r = run_limited("s.score -o s.txt -q", kib);
        EXPECT_EQ(r.status, 1) << kib << " KiB";
        EXPECT_TRUE(std::regex_match(r.err, std::regex("s\\.score(:[0-9]+)?: not enough memory[^\n]*\n")))
            << kib << " KiB: " << r.err.substr(0, 400);
        EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
    }
}

INSTANTIATE_TEST_SUITE_P(ScoreText, ScoreMemory, ::testing::ValuesIn(shape_cases), case_name<ShapeCase>);

// Lines that keep nothing: blanks and comments.
TEST_F(ScoreMemory, OfCommentsIsThatOfTheirText)
{
    if (!lanepick_test::address_space_limited)
        GTEST_SKIP() << "no address space limit under a sanitizer with shadow memory";
    spit(work() / "s.score", shaped({"comments", "#\n\n", false}));
    const Result r = run_limited("s.score -o s.txt -q", (64l << 10) + 2 * static_cast<long>(shape_bytes >> 10));
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
}

} // namespace
