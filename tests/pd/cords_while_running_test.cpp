// Cords changed in the real Pd while DSP runs, as a user edits a live patch:
// the control signal's cord removed or added, or a signal cord added
// elsewhere, each of which makes Pd set up DSP again for every box. The
// output must move no faster than a fade across the inputs' range (10, 20
// and 30, and silence) over the ramp time, and end on the input that the
// routine in charge then selects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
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
using lanepick_test::says_failure;
using lanepick_test::slurp;

constexpr int frames = 4096;
constexpr int edit_frame = 2048;
constexpr double fade = 441.0; // ramptime 10 at 44100 Hz

enum class Edit { disconnect, connect, elsewhere };

struct CordCase {
    const char *name;
    const char *box;     // every box here has @ramptime 10
    bool control_cord;   // the control signal's cord is there at load
    float control;       // what the control signal carries at first
    int change_frame;    // the last change before the edit, or 0 for none
    const char *change;  // that change: "RECEIVER MESSAGE"
    Edit edit;           // at edit_frame
    const char *message; // to the box right after the edit, "" for none
    int selects;         // the input heard at the end
    int steady_from;     // from this frame on, exactly that input; -1: no such frame
};

const CordCase cord_cases[] = {
    {"DisconnectMidFade", "lanepick~ 3 @ramptime 10", true, 2, 1984, "ctl 3", Edit::disconnect, "int 1", 1, -1},
    {"DisconnectWithNothingRamping", "lanepick~ 3 @ramptime 10", true, 3, 0, "", Edit::disconnect, "int 1", 1, -1},
    {"DisconnectInStepMode", "lanepick~ 3 @stepmode 1 @ramptime 10", true, 1, 1984, "ctl 2", Edit::disconnect, "int 3",
     3, -1},
    {"ConnectMidFade", "lanepick~ 3 1 @ramptime 10", false, 3, 1984, "lp int 2", Edit::connect, "", 3, -1},
    {"ConnectWithNothingRamping", "lanepick~ 3 2 @ramptime 10", false, 3, 0, "", Edit::connect, "int 1", 3, -1},
    {"CordElsewhereUnderASteadySignal", "lanepick~ 3 1 @ramptime 10", true, 3, 0, "", Edit::elsewhere, "", 3, 512},
    {"CordElsewhereInStepMode", "lanepick~ 3 @stepmode 1 @ramptime 10", true, 1, 1024, "ctl 2", Edit::elsewhere, "", 2,
     1536},
    {"CordElsewhereMidFadeOfMessages", "lanepick~ 3 1 @ramptime 10", false, 3, 1984, "lp int 2", Edit::elsewhere, "", 2,
     -1},
};

// The patch case.pd: constant inputs into the box, a control signal from a
// sig~ that "ctl" sets, an oscillator and a multiplier for the cord
// elsewhere, the output recorded from the first block, and the change and
// the edit fired by delays at block borders.
std::string patch(const CordCase &c)
{
    PatchText p;
    const std::string box = p.add("obj", c.box);
    p.connect(p.add("obj", "r lp"), 0, box, 0);
    for (int k = 1; k <= 3; ++k) p.connect(p.add("obj", "sig~ " + std::to_string(10 * k)), 0, box, k);
    std::ostringstream value;
    value << c.control;
    const std::string control = p.add("obj", "sig~ " + value.str());
    p.connect(p.add("obj", "r ctl"), 0, control, 0);
    if (c.control_cord) p.connect(control, 0, box, 0);
    const std::string oscillator = p.add("obj", "osc~ 440");
    const std::string multiplier = p.add("obj", "*~ 0");
    p.add("obj", "table out " + std::to_string(frames));
    const std::string recorder = p.add("obj", "tabwrite~ out");
    p.connect(box, 0, recorder, 0);
    const std::string files = p.add("obj", "soundfiler");

    const std::string start = p.add("obj", "loadbang");
    const std::string order = p.add("obj", "t b b b");
    p.connect(start, 0, order, 0);
    p.connect(order, 2, p.add("msg", "\\; pd dsp 1"), 0);
    p.connect(order, 1, recorder, 0);
    auto at = [&](int frame, const std::string &text) {
        const std::string delay = p.add("obj", "delay " + std::to_string(frame) + " 1 samp");
        p.connect(order, 0, delay, 0);
        p.connect(delay, 0, p.add("msg", text), 0);
    };
    if (c.change_frame > 0) at(c.change_frame, "\\; " + std::string(c.change));
    const std::string control_cord = control + " 0 " + box + " 0";
    std::string edit = c.edit == Edit::disconnect ? "disconnect " + control_cord
                       : c.edit == Edit::connect  ? "connect " + control_cord
                                                  : "connect " + oscillator + " 0 " + multiplier + " 0";
    edit = "\\; pd-case.pd " + edit;
    if (*c.message != '\0') edit += " \\; lp " + std::string(c.message);
    at(edit_frame, edit);
    p.write_and_quit(order, frames, "write -bytes 4 out.wav out", files);
    return p.text();
}

class PdCordsWhileRunning : public ::testing::TestWithParam<CordCase> {};

TEST_P(PdCordsWhileRunning, ChangeTheOutputOnlyByACrossfadeAndEndOnTheSelection)
{
    const CordCase &c = GetParam();
    const fs::path dir = fs::path(LANEPICK_PD_RUNS) / (std::string("cords_") + c.name);
    ASSERT_EQ(play_patch(dir, patch(c), LANEPICK_PD_PROGRAM, LANEPICK_PD_EXTERNAL_DIR), 0)
        << slurp(dir / "console.txt");
    for (const std::string &line : console_lines(dir)) EXPECT_FALSE(says_failure(line)) << line;

    const std::vector<float> out = read_wav(dir / "out.wav");
    ASSERT_EQ(out.size(), static_cast<size_t>(frames));
    // Float32 samples of sums near 30 carry rounding of about 2e-6.
    const double bound = 30.0 / fade + 1e-4;
    for (int t = 1; t < frames; ++t)
        ASSERT_LE(std::fabs(static_cast<double>(out[t]) - out[t - 1]), bound)
            << "frame " << t << ": from " << out[t - 1] << " to " << out[t];
    const float heard = 10.0f * static_cast<float>(c.selects);
    const int from = c.steady_from >= 0 ? c.steady_from : frames - 64;
    for (int t = from; t < frames; ++t) ASSERT_EQ(out[t], heard) << "frame " << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, PdCordsWhileRunning, ::testing::ValuesIn(cord_cases), case_name<CordCase>);

} // namespace
