// The words both hosts say of numbers a class cannot read as typed, for
// forms of the suite's own making: a box of one or three creation numbers
// with the attributes "gain" and "mode", and a message "move" of two numbers.
// Each row gives atoms as the stand-in parses them and every line a host
// that goes on says, words, outcome and hint run together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostbase/arguments.h"
#include "standin/standin.h"
#include "tests/cases.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

// Feeds parsed atoms to the two hostbase checkers and compares every line they return with the
// expected text. The forms supply the names and consequences that the checkers build into their
// sentences, so a change of wording here changes the expected lines in the tables. Creation rows
// go through creation_problems and message rows through list_problems, each table with a test
// suite of its own.
const hostbase::NumberList one = {"", {{"the width", "gives a width of 1"}}};
// Each pair is a number's name and what reading it as 0 leads to. The second part appears only for
// a 0: "wide" ends in "which gives a width of 1", while -3.5, read as -3, names no consequence.
const hostbase::NumberList three = {
    "", {{"the width", "gives a width of 1"}, {"the height", "makes it flat"}, {"the depth", "makes it flat"}}};
// The name leads every line about the message, as in "move: expected two numbers". The creation
// forms have none, and their lines speak of creation arguments instead.
const hostbase::NumberList move = {"move", {{"X", "stays left"}, {"Y", "stays low"}}};
// Used for the hints alone. An extra word "gain" is offered back as "@gain", while "level", which
// is not listed, gets no suggestion.
const std::vector<std::string> attributes = {"gain", "mode"};

struct ProblemCase {
    const char *name;
    const hostbase::NumberList *form;
    const char *atoms;
    // One entry for each line, in the order said; an empty list means the atoms are read just as
    // typed.
    std::vector<std::string> said;
};

// Numbers fill the form's places in order up to the first @ setting. In "a 2 b 4 5 @mode 1" the
// places take a, 2 and b, so a and b get a line each, and 4 and 5 share one that names the first
// and quotes both. 3.0 draws no line because it has no fraction to lose.
const ProblemCase creation_cases[] = {
    {"NumbersThatFit", &three, "2 3.0 -4 @gain 1", {}},
    {"NoneIsAbsentNotZero", &three, "@gain 1", {}},
    {"WordForTheFirst",
     &three,
     "wide 2",
     {"expected the width (a whole number) as creation argument 1, found \"wide\"; it is read as 0, which gives a "
      "width of 1"}},
    {"FractionReadAsItsWholePart",
     &three,
     "2 -3.5",
     {"expected the height (a whole number) as creation argument 2, found \"-3.5\"; it is read as -3"}},
    {"NumberPastSixtyFourBits",
     &one,
     "1e30",
     {"expected the width (a whole number) as creation argument 1, found \"1e+30\"; it is read as 0, which gives a "
      "width of 1"}},
    {"NotANumber",
     &one,
     "nan",
     {"expected the width (a whole number) as creation argument 1, found \"nan\"; it is read as 0, which gives a "
      "width of 1"}},
    {"EveryMisreadNumberAndTheExtraOnes",
     &three,
     "a 2 b 4 5 @mode 1",
     {"expected the width (a whole number) as creation argument 1, found \"a\"; it is read as 0, which gives a "
      "width of 1",
      "expected the depth (a whole number) as creation argument 3, found \"b\"; it is read as 0, which makes it flat",
      "extra creation argument \"4\" (a box takes the width, the height and the depth); \"4 5\" is ignored"}},
    {"ExtraToOne", &one, "2 3", {"extra creation argument \"3\" (a box takes the width); \"3\" is ignored"}},
    // An attribute name among them: the hint rewrites it and all after it
    // up to the first setting.
    {"SettingsWithoutTheirAts",
     &one,
     "2 gain 0.5 mode 1 @gain 2",
     {"extra creation argument \"gain\" (a box takes the width); \"gain 0.5 mode 1\" is ignored (did you mean "
      "\"@gain 0.5 @mode 1\"?)"}},
    {"SettingAfterAnExtraNumber",
     &one,
     "2 3 gain 0.5",
     {"extra creation argument \"3\" (a box takes the width); \"3 gain 0.5\" is ignored (did you mean \"3 @gain "
      "0.5\"?)"}},
    {"SettingInPlaceOfANumber",
     &three,
     "2 gain 5",
     {"expected the height (a whole number) as creation argument 2, found \"gain\"; it is read as 0, which makes it "
      "flat (did you mean \"@gain 5\"?)"}},
    {"WordThatNamesNoAttribute",
     &one,
     "2 level 3",
     {"extra creation argument \"level\" (a box takes the width); \"level 3\" is ignored"}},
};

// The count is judged before the words. "up" alone is reported as one number found instead of two,
// and the word in "1 2 up" is not mentioned, only that there are three. With exactly two atoms,
// each word gets its own line and is read as 0.
const ProblemCase message_cases[] = {
    {"TwoNumbers", &move, "1 -2.5", {}},
    {"TooFew", &move, "1", {"move: expected two numbers (X Y), found 1; the box ignores any other move"}},
    {"NoneAtAll", &move, "", {"move: expected two numbers (X Y), found 0; the box ignores any other move"}},
    {"TooFewWithAWord", &move, "up", {"move: expected two numbers (X Y), found 1; the box ignores any other move"}},
    {"WordForTheSecond",
     &move,
     "1 up",
     {"move: expected two numbers (X Y), found \"up\"; Y is read as 0, which stays low"}},
    {"WordsForBoth",
     &move,
     "left up",
     {"move: expected two numbers (X Y), found \"left\"; X is read as 0, which stays left",
      "move: expected two numbers (X Y), found \"up\"; Y is read as 0, which stays low"}},
    {"TooMany",
     &move,
     "1 2 up",
     {"move: expected two numbers (X Y), found 3; the box reads the first two and ignores the rest"}},
};

std::vector<std::string> lines(const std::vector<hostbase::ArgumentProblem> &problems)
{
    std::vector<std::string> said;
    // The parts are joined with nothing between them, so the spaces and semicolons in the expected
    // lines must come from the parts themselves.
    for (const hostbase::ArgumentProblem &p : problems) said.push_back(p.words + p.outcome + p.hint);
    return said;
}

class CreationProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CreationProblems, SayWhatIsIgnoredOrReadOtherwiseThanTyped)
{
    const ProblemCase &c = GetParam();
    // Kept in a local because the checker is given only a pointer into it and a count.
    std::vector<quor_atom> atoms = standin::parse_atoms(c.atoms);
    EXPECT_EQ(
        lines(hostbase::creation_problems(*c.form, static_cast<quor_int>(atoms.size()), atoms.data(), attributes)),
        c.said);
}

// Both suites take the same row type, so the compiler would accept a message row in the creation
// table. It would then run through the wrong checker.
INSTANTIATE_TEST_SUITE_P(Cases, CreationProblems, ::testing::ValuesIn(creation_cases), case_name<ProblemCase>);

class ListProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ListProblems, SayWhatIsIgnoredOrReadOtherwiseThanTyped)
{
    const ProblemCase &c = GetParam();
    std::vector<quor_atom> atoms = standin::parse_atoms(c.atoms);
    // No attribute names are passed here, unlike for creation, and no expected message line
    // carries a "did you mean" hint.
    EXPECT_EQ(lines(hostbase::list_problems(*c.form, static_cast<quor_int>(atoms.size()), atoms.data())), c.said);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListProblems, ::testing::ValuesIn(message_cases), case_name<ProblemCase>);

} // namespace
