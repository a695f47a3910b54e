// Attribute values in the real Pd (0.53, and 0.55 float and pd64 where the
// build has them): a value the attribute's type cannot take
// is refused, with a console line in the stand-in host's words naming the
// class, the attribute and the value, and the attribute keeps what it had;
// a value that fits is taken without a word. Step mode shows which: a control
// signal going from 1 to 3 selects input 3 without it and steps to input 2
// with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"

namespace {

namespace fs = std::filesystem;
using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::slurp;
using lanepick_test::spit;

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

std::string quoted(const fs::path &p)
{
    return "'" + p.string() + "'";
}

// The patch: three constant inputs, 10, 20 and 30, a control signal from 1
// that turns 3 after 100 ms, and the output's value printed at 300 ms.
std::string patch(const ValueCase &c)
{
    std::vector<std::string> lines;
    auto add = [&](const std::string &kind, const std::string &text) {
        lines.push_back("#X " + kind + " 10 " + std::to_string(10 + 30 * lines.size()) + " " + text + ";");
        return std::to_string(lines.size() - 1);
    };
    std::vector<std::string> cords;
    auto connect = [&](const std::string &a, int outlet, const std::string &b, int inlet) {
        cords.push_back("#X connect " + a + " " + std::to_string(outlet) + " " + b + " " + std::to_string(inlet) + ";");
    };
    const std::string box = add("obj", c.box);
    const std::string receive = add("obj", "r lp0");
    connect(receive, 0, box, 0);
    for (int k = 1; k <= 3; ++k) connect(add("obj", "sig~ " + std::to_string(10 * k)), 0, box, k);
    const std::string control = add("obj", "sig~ 1");
    connect(add("obj", "r ctl"), 0, control, 0);
    connect(control, 0, box, 0);
    const std::string start = add("obj", "loadbang");
    const std::string message = std::string(c.message).empty() ? "" : "\\; lp0 " + std::string(c.message) + " ";
    connect(start, 0, add("msg", message + "\\; pd dsp 1"), 0);
    const std::string turn = add("obj", "delay 100");
    connect(start, 0, turn, 0);
    connect(turn, 0, add("msg", "\\; ctl 3"), 0);
    const std::string look = add("obj", "delay 300");
    connect(start, 0, look, 0);
    const std::string snapshot = add("obj", "snapshot~");
    connect(box, 0, snapshot, 0);
    connect(look, 0, snapshot, 0);
    connect(snapshot, 0, add("obj", "print value"), 0);
    connect(look, 0, add("msg", "\\; pd quit"), 0);
    std::string text = "#N canvas 0 0 800 600 12;\n";
    for (const std::string &l : lines) text += l + "\n";
    for (const std::string &l : cords) text += l + "\n";
    return text;
}

// A case in one Pd, named after both.
struct ValueRun {
    const char *program;
    ValueCase c;
    std::string name;
};

void PrintTo(const ValueRun &r, std::ostream *os)
{
    *os << r.name;
}

std::vector<ValueRun> value_runs()
{
    std::vector<ValueRun> runs;
    const std::pair<const char *, const char *> pds[] = {
        {"", LANEPICK_PD_PROGRAM}, {"Pd055_", LANEPICK_PD055_PROGRAM}, {"Pd64_", LANEPICK_PD64_PROGRAM}};
    for (const auto &[prefix, program] : pds)
        if (*program != '\0')
            for (const ValueCase &c : value_cases) runs.push_back({program, c, prefix + std::string(c.name)});
    return runs;
}

class PdAttributeValues : public ::testing::TestWithParam<ValueRun> {};

TEST_P(PdAttributeValues, RefusesWhatTheTypeCannotTakeAndKeepsTheValue)
{
    const ValueCase &c = GetParam().c;
    const fs::path dir = fs::path(LANEPICK_PD_RUNS) / ("values_" + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    spit(dir / "case.pd", patch(c));
    const std::string command = "cd " + quoted(dir) + " && timeout 60 " + quoted(GetParam().program) +
                                " -nogui -batch -nosound -noprefs -nrt -stderr -path " +
                                quoted(LANEPICK_PD_EXTERNAL_DIR) + " case.pd > console.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << slurp(dir / "console.txt");

    std::vector<std::string> console;
    std::string value;
    std::istringstream in(slurp(dir / "console.txt"));
    for (std::string line; std::getline(in, line);) {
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

INSTANTIATE_TEST_SUITE_P(Cases, PdAttributeValues, ::testing::ValuesIn(value_runs()),
                         [](const ::testing::TestParamInfo<ValueRun> &info) { return info.param.name; });

} // namespace
