// Attribute values in the real Pd (0.53, and 0.55 float and pd64 where the
// build has them): a value the attribute's type cannot take
// is refused, with a console line in the stand-in host's words naming the
// class, the attribute and the value, and the attribute keeps what it had;
// a value that fits is taken without a word. Step mode shows which: a control
// signal going from 1 to 3 selects input 3 without it and steps to input 2
// with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/pd/batch.h"

namespace {

namespace fs = std::filesystem;
using lanepick_test::case_name;
using lanepick_test::console_lines;
using lanepick_test::PatchText;
using lanepick_test::pd_programs;
using lanepick_test::PdProgram;
using lanepick_test::play_patch;
using lanepick_test::prefixed;
using lanepick_test::PrintTo;
using lanepick_test::slurp;

struct ValueCase {
    const char *name;
    const char *box;     // the creation text
    const char *message; // to the box after creation, "" for none
    const char *report;  // the one console line expected, "" for none
    bool stepping;       // step mode on afterwards
};

const ValueCase value_cases[] = {
    {"StepModePastAChar", "lanepick~ 3 @stepmode 1", "stepmode 256",
     "error: lanepick~: stepmode: 256 does not fit a char (-128 to 127)", true},
    {"StepModePastACharAtCreation", "lanepick~ 3 @stepmode 1 @stepmode 256", "",
     "error: lanepick~: stepmode: 256 does not fit a char (-128 to 127)", true},
    {"FractionForStepModeAtCreation", "lanepick~ 3 @stepmode 1 @stepmode 0.5", "",
     "error: lanepick~: stepmode: expected a whole number, found 0.5", true},
    {"StepModePastEveryNumber", "lanepick~ 3 @stepmode 1", "stepmode 1e400",
     "error: lanepick~: stepmode: inf does not fit a char", true},
    {"WordForRamptime", "lanepick~ 3 @stepmode 1", "ramptime slow",
     "error: lanepick~: ramptime: expected a number, found the symbol \"slow\"", true},
    {"StepModeOn", "lanepick~ 3", "stepmode 1", "", true},
    {"StepModeOff", "lanepick~ 3 @stepmode 1", "stepmode 0", "", false},
    {"NegativeStepModeIsOn", "lanepick~ 3", "stepmode -128", "", true},
    // A curve is a long: past 1 it counts as equal power, as in the stand-in.
    {"CurveAboveOne", "lanepick~ 3", "curve 5", "", false},
    {"EqualPowerCurve", "lanepick~ 3 @stepmode 1", "curve 1", "", true},
    {"Ramptime", "lanepick~ 3 @ramptime 5", "ramptime 20", "", false},
};

// The patch: three constant inputs, 10, 20 and 30, a control signal from 1
// that turns 3 after 100 ms, and the output's value printed at 300 ms.
std::string patch(const ValueCase &c)
{
    PatchText p;
    const std::string box = p.add("obj", c.box);
    const std::string receive = p.add("obj", "r lp0");
    p.connect(receive, 0, box, 0);
    for (int k = 1; k <= 3; ++k) p.connect(p.add("obj", "sig~ " + std::to_string(10 * k)), 0, box, k);
    const std::string control = p.add("obj", "sig~ 1");
    p.connect(p.add("obj", "r ctl"), 0, control, 0);
    p.connect(control, 0, box, 0);
    const std::string start = p.add("obj", "loadbang");
    const std::string message = std::string(c.message).empty() ? "" : "\\; lp0 " + std::string(c.message) + " ";
    p.connect(start, 0, p.add("msg", message + "\\; pd dsp 1"), 0);
    const std::string turn = p.add("obj", "delay 100");
    p.connect(start, 0, turn, 0);
    p.connect(turn, 0, p.add("msg", "\\; ctl 3"), 0);
    const std::string look = p.add("obj", "delay 300");
    p.connect(start, 0, look, 0);
    const std::string snapshot = p.add("obj", "snapshot~");
    p.connect(box, 0, snapshot, 0);
    p.connect(look, 0, snapshot, 0);
    p.connect(snapshot, 0, p.add("obj", "print value"), 0);
    p.connect(look, 0, p.add("msg", "\\; pd quit"), 0);
    return p.text();
}

// A case in one Pd, named after both.
struct ValueRun {
    const char *program;
    ValueCase c;
    std::string name;
};

std::vector<ValueRun> value_runs()
{
    std::vector<ValueRun> runs;
    for (const PdProgram &pd : pd_programs())
        for (const ValueCase &c : value_cases) runs.push_back({pd.program, c, prefixed(pd, c.name)});
    return runs;
}

class PdAttributeValues : public ::testing::TestWithParam<ValueRun> {};

TEST_P(PdAttributeValues, RefusesWhatTheTypeCannotTakeAndKeepsTheValue)
{
    const ValueCase &c = GetParam().c;
    const fs::path dir = fs::path(LANEPICK_PD_RUNS) / ("values_" + GetParam().name);
    ASSERT_EQ(play_patch(dir, patch(c), GetParam().program, LANEPICK_PD_EXTERNAL_DIR), 0) << slurp(dir / "console.txt");

    std::vector<std::string> console;
    std::string value;
    for (const std::string &line : console_lines(dir)) {
        if (line.rfind("value: ", 0) == 0)
            value = line.substr(7);
        else
            console.push_back(line);
    }
    const std::vector<std::string> expected =
        std::string(c.report).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report};
    EXPECT_EQ(console, expected);
    EXPECT_EQ(value, c.stepping ? "20" : "30") << "step mode " << (c.stepping ? "off" : "on") << " after it";
}

INSTANTIATE_TEST_SUITE_P(Cases, PdAttributeValues, ::testing::ValuesIn(value_runs()), case_name<ValueRun>);

} // namespace
