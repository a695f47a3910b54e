// Creation arguments and selection messages that a box cannot read as typed,
// in the real Pd: each is said in one console line, which names what the box
// ignores or reads as 0 and why, and the box routes exactly as a box given
// what it reads instead, of which nothing is said. Both boxes play the same
// three constant inputs, 0.25, 0.5 and 0.75, and are recorded side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/pd/batch.h"
#include "tests/pd/wav.h"

namespace {

namespace fs = std::filesystem;
using lanepick_test::case_name;
using lanepick_test::console_lines;
using lanepick_test::PatchText;
using lanepick_test::play_patch;
using lanepick_test::PrintTo;
using lanepick_test::read_wav;
using lanepick_test::slurp;

constexpr int recorded = 4410; // samples: 100 ms at Pd's 44100 Hz

struct MistakeCase {
    const char *name;
    const char *box;               // the creation text as typed
    const char *same;              // the creation text of a box that routes the same
    int inputs;                    // the input inlets both boxes have
    const char *message;           // to the box at the start, "" for none
    const char *same_message;      // to the other box at the start, "" for none
    const char *later;             // to both after 50 ms, "" for none
    std::vector<std::string> said; // every console line, whole
    float heard;                   // the last sample of both recordings
};

const std::string extra = "error: lanepick~: extra creation argument ";
const std::string takes = " (a box takes the input count and the input selected at first); ";
const std::string count = "error: lanepick~: expected the input count (a whole number) as creation argument 1, found ";
const std::string set = "error: lanepick~: set: expected three numbers (IN OUT GAIN), found ";

const MistakeCase mistake_cases[] = {
    // A setting without its "@" is an extra argument: no crossfade follows.
    {"SettingWithoutItsAt",
     "lanepick~ 2 1 ramptime 20",
     "lanepick~ 2 1",
     2,
     "",
     "",
     "int 2",
     {extra + "\"ramptime\"" + takes + "\"ramptime 20\" is ignored (did you mean \"@ramptime 20\"?)"},
     0.5f},
    {"SettingsWithoutTheirAtsBeforeOneWithIt",
     "lanepick~ 3 2 ramptime 20 stepmode 1 @ramptime 5",
     "lanepick~ 3 2 @ramptime 5",
     3,
     "",
     "",
     "int 3",
     {extra + "\"ramptime\"" + takes +
      "\"ramptime 20 stepmode 1\" is ignored (did you mean \"@ramptime 20 @stepmode 1\"?)"},
     0.75f},
    {"ThirdNumber",
     "lanepick~ 3 2 5",
     "lanepick~ 3 2",
     3,
     "",
     "",
     "",
     {extra + "\"5\"" + takes + "\"5\" is ignored"},
     0.5f},
    {"SettingWithoutItsAtForTheInputCount",
     "lanepick~ ramptime 20",
     "lanepick~ 0 20",
     1,
     "",
     "",
     "",
     {count + "\"ramptime\"; it is read as 0, which gives the box 1 input (did you mean \"@ramptime 20\"?)"},
     0.25f},
    {"WordForTheInputCount",
     "lanepick~ foo",
     "lanepick~ 0",
     1,
     "",
     "",
     "int 1",
     {count + "\"foo\"; it is read as 0, which gives the box 1 input"},
     0.25f},
    {"WordForTheSelection",
     "lanepick~ 3 foo",
     "lanepick~ 3 0",
     3,
     "",
     "",
     "",
     {"error: lanepick~: expected the input selected at first (a whole number) as creation argument 2, found "
      "\"foo\"; it is read as 0, which selects no input"},
     0},
    {"FractionForTheInputCount",
     "lanepick~ 2.5 2",
     "lanepick~ 2 2",
     2,
     "",
     "",
     "",
     {count + "\"2.5\"; it is read as 2"},
     0.5f},
    {"WordForIn",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set foo 0 1",
     "set 0 0 1",
     "",
     {set + "\"foo\"; IN is read as 0, which names input 1"},
     0.25f},
    {"WordForOut",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set 1 foo 1",
     "set 1 0 1",
     "",
     {set + "\"foo\"; OUT is read as 0, which names the output"},
     0.5f},
    {"WordForGain",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set 1 0 foo",
     "set 1 0 0",
     "",
     {set + "\"foo\"; GAIN is read as 0, which turns the output off"},
     0},
    {"WordsForInAndOut",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set foo bar 1",
     "set 0 0 1",
     "",
     {set + "\"foo\"; IN is read as 0, which names input 1", set + "\"bar\"; OUT is read as 0, which names the output"},
     0.25f},
    {"SetWithTwoNumbers",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set 1 0",
     "",
     "",
     {set + "2; the box ignores any other set"},
     0.75f},
    // Too few atoms are ignored whole, words among them or not.
    {"SetWithOneWord",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set foo",
     "",
     "",
     {set + "1; the box ignores any other set"},
     0.75f},
    {"SetAlone", "lanepick~ 3 3", "lanepick~ 3 3", 3, "set", "", "", {set + "0; the box ignores any other set"}, 0.75f},
    {"SetWithFourNumbers",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "set 1 0 1 5",
     "set 1 0 1",
     "",
     {set + "4; the box reads the first three and ignores the rest"},
     0.5f},
    // A word for the number of "int" is refused in Pd's own words and
    // changes nothing.
    {"WordForInt",
     "lanepick~ 3 3",
     "lanepick~ 3 3",
     3,
     "int two",
     "",
     "",
     {"error: Bad arguments for message 'int' to object 'lanepick~'"},
     0.75f},
    {"WhatFitsIsSaidNothingOf",
     "lanepick~ 3 2 @ramptime 5",
     "lanepick~ 3 2 @ramptime 5",
     3,
     "set 0 0 1",
     "set 0 0 1",
     "int 3",
     {},
     0.75f},
};

// The patch: the boxes "a" (as typed) and "b" (the same routing), their
// inputs, their messages, and a recording of each into a.wav and b.wav.
std::string patch(const MistakeCase &c)
{
    PatchText p;
    auto to = [](const char *box, const char *message) {
        return std::string(message).empty() ? std::string() : "\\; " + std::string(box) + " " + message + " ";
    };
    const std::string a = p.add("obj", c.box);
    const std::string b = p.add("obj", c.same);
    p.connect(p.add("obj", "r a"), 0, a, 0);
    p.connect(p.add("obj", "r b"), 0, b, 0);
    for (int k = 1; k <= c.inputs; ++k) {
        const std::string input = p.add("obj", "sig~ " + std::to_string(0.25 * k));
        p.connect(input, 0, a, k);
        p.connect(input, 0, b, k);
    }
    p.add("obj", "table ta " + std::to_string(recorded));
    p.add("obj", "table tb " + std::to_string(recorded));
    const std::string record_a = p.add("obj", "tabwrite~ ta");
    const std::string record_b = p.add("obj", "tabwrite~ tb");
    p.connect(a, 0, record_a, 0);
    p.connect(b, 0, record_b, 0);

    // The messages and DSP first, then the recordings start.
    const std::string start = p.add("obj", "loadbang");
    const std::string order = p.add("obj", "t b b");
    p.connect(start, 0, order, 0);
    p.connect(order, 1, p.add("msg", to("a", c.message) + to("b", c.same_message) + "\\; pd dsp 1"), 0);
    p.connect(order, 0, record_a, 0);
    p.connect(order, 0, record_b, 0);
    if (!std::string(c.later).empty()) {
        const std::string wait = p.add("obj", "delay 50");
        p.connect(start, 0, wait, 0);
        p.connect(wait, 0, p.add("msg", to("a", c.later) + to("b", c.later)), 0);
    }
    const std::string done = p.add("obj", "delay 150");
    p.connect(start, 0, done, 0);
    const std::string write = p.add("msg", "write -bytes 4 a.wav ta \\, write -bytes 4 b.wav tb");
    const std::string files = p.add("obj", "soundfiler");
    p.connect(done, 0, write, 0);
    p.connect(write, 0, files, 0);
    p.connect(done, 0, p.add("msg", "\\; pd quit"), 0);
    return p.text();
}

class PdArgumentMistakes : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(PdArgumentMistakes, SayWhatIsIgnoredOrReadAsZeroAndRouteAsWhatIsRead)
{
    const MistakeCase &c = GetParam();
    const fs::path dir = fs::path(LANEPICK_PD_RUNS) / (std::string("mistakes_") + c.name);
    ASSERT_EQ(play_patch(dir, patch(c), LANEPICK_PD_PROGRAM, LANEPICK_PD_EXTERNAL_DIR), 0)
        << slurp(dir / "console.txt");

    std::vector<std::string> console;
    // Besides what the soundfiler says of the recordings it writes.
    for (const std::string &line : console_lines(dir))
        if (line.rfind("a.wav: ", 0) != 0 && line.rfind("b.wav: ", 0) != 0) console.push_back(line);
    EXPECT_EQ(console, c.said);

    const std::vector<float> typed = read_wav(dir / "a.wav");
    const std::vector<float> same = read_wav(dir / "b.wav");
    ASSERT_EQ(typed.size(), static_cast<size_t>(recorded));
    EXPECT_TRUE(typed == same) << "the box as typed routes otherwise than " << c.same;
    EXPECT_EQ(typed.back(), c.heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, PdArgumentMistakes, ::testing::ValuesIn(mistake_cases), case_name<MistakeCase>);

} // namespace
