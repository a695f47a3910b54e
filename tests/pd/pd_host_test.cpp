// lanepick~ in the real Pure Data, headless, loaded from the package folders
// as a user installs them, in each Pd there is: the machine's Pd 0.53, and
// Pd 0.55 in its float and its double-precision build (pd64). Each case
// becomes a Pd patch that plays float32 inputs from arrays into lanepick~
// and mcs.lanepick~ boxes (the variant's inputs joined by [snake~ in N]),
// sends their messages at block borders and records every box's output,
// and, for every box, a score that gives lanepick-render the same samples
// and messages. Each recording of float Pd must equal the render rounded to
// float32, bit for bit, and each of pd64 (written as 64-bit floats) the
// render itself; Pd's console must say no error but those the case expects.
// Pd gives the lanepick~ boxes the vector of their last input as their
// output vector, so those cases also run in place. mcs.lanepick~ needs Pd
// 0.54 or later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/pd/batch.h"
#include "tests/pd/wav.h"

namespace fs = std::filesystem;

namespace {

constexpr int sample_rate = 44100;

// ---- Files ---------------------------------------------------------------------

using lanepick_test::case_name;
using lanepick_test::console_lines;
using lanepick_test::PatchText;
using lanepick_test::pd053;
using lanepick_test::pd_kind;
using lanepick_test::pd_programs;
using lanepick_test::PdProgram;
using lanepick_test::prefixed;
using lanepick_test::PrintTo;
using lanepick_test::read_wav;
using lanepick_test::read_wav64;
using lanepick_test::run_headless;
using lanepick_test::says_failure;
using lanepick_test::shell_quoted;
using lanepick_test::slurp;
using lanepick_test::spit;

void put32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

void put16(std::string &s, uint16_t v)
{
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

// A mono WAV file of 32-bit IEEE floats, as Pd's soundfiler reads it.
void write_wav(const fs::path &path, const std::vector<float> &samples)
{
    const auto bytes = static_cast<uint32_t>(samples.size() * 4);
    std::string s = "RIFF";
    put32(s, 36 + bytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 3); // IEEE float
    put16(s, 1);
    put32(s, sample_rate);
    put32(s, sample_rate * 4);
    put16(s, 4);
    put16(s, 32);
    s += "data";
    put32(s, bytes);
    for (float f : samples) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(s, bits);
    }
    spit(path, s);
}

// One number a line, every double given back exactly.
void write_txt(const fs::path &path, const std::vector<double> &samples)
{
    std::string s;
    char line[40];
    for (double v : samples) {
        std::snprintf(line, sizeof line, "%.17g\n", v);
        s += line;
    }
    spit(path, s);
}

std::vector<double> read_f64(const fs::path &path)
{
    const std::string s = slurp(path);
    std::vector<double> samples(s.size() / 8);
    std::memcpy(samples.data(), s.data(), samples.size() * 8);
    return samples;
}

// ---- Signals, all exactly float32 ---------------------------------------------

std::vector<float> tone(int k, int64_t n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(0.125 * k + 0.0625 * std::sin(0.01 * (k + 1) * static_cast<double>(i)));
    return v;
}

// Uniform in [-1, 1), the same for the same seed.
std::vector<float> noise(uint32_t seed, int64_t n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (float &x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Each value held for its number of samples; the last one to the end.
std::vector<float> steps(int64_t n, const std::vector<std::pair<int64_t, float>> &held)
{
    std::vector<float> v;
    for (const auto &[length, value] : held) v.insert(v.end(), static_cast<size_t>(length), value);
    v.resize(static_cast<size_t>(n), held.back().second);
    return v;
}

// ---- Cases ------------------------------------------------------------------------

// A signal into inlet (0 is the control inlet), as Pd plays it: sample i is
// the i-th sample that Pd computes, DSP pauses not counted. For
// mcs.lanepick~, inlet k from 1 is channel k of its multichannel inlet.
struct Input {
    int inlet;
    std::vector<float> samples;
};

struct Box {
    std::string text; // the creation text, as typed into the box
    std::vector<Input> inputs;
    int channels = 0;         // mcs.lanepick~: the channels of its multichannel inlet, silent where no input plays
    int control_channels = 1; // mcs.lanepick~: the channels of its control signal, the first one played, others 0
};

bool multichannel(const Box &b)
{
    return b.text.starts_with("mcs.");
}

// A message at frame, to box (an index into the boxes) or, with box -1, to
// Pd itself ("dsp 0", "dsp 1"). "control off" and "control on" to a box
// remove and restore the cord of its control signal while DSP runs.
struct Message {
    int64_t frame;
    int box;
    std::string text;
};

struct PdCase {
    const char *name;
    int block; // the vector size of the patch, set with block~
    int64_t frames;
    std::vector<Box> boxes;
    std::vector<Message> messages;
    std::vector<std::string> said = {}; // the console lines that say "error", whole, in order
};

// Which frames Pd computes: all but those while DSP is off.
std::vector<bool> dsp_on_frames(const PdCase &c)
{
    std::vector<bool> on(static_cast<size_t>(c.frames), true);
    std::vector<Message> dsp;
    for (const Message &m : c.messages)
        if (m.box < 0) dsp.push_back(m);
    std::stable_sort(dsp.begin(), dsp.end(), [](const Message &a, const Message &b) { return a.frame < b.frame; });
    bool state = true;
    int64_t from = 0;
    for (const Message &m : dsp) {
        for (int64_t t = from; t < std::min(m.frame, c.frames); ++t) on[static_cast<size_t>(t)] = state;
        state = m.text == "dsp 1";
        from = m.frame;
    }
    for (int64_t t = from; t < c.frames; ++t) on[static_cast<size_t>(t)] = state;
    return on;
}

int64_t count_on(const std::vector<bool> &on)
{
    return std::count(on.begin(), on.end(), true);
}

// ---- The Pd patch -------------------------------------------------------------------

std::string escaped(const std::string &text)
{
    std::string s;
    for (char ch : text) {
        if (ch == ';' || ch == ',' || ch == '$') s += '\\';
        s += ch;
    }
    return s;
}

// Everything runs in a subpatch with the case's block size: the inputs are
// loaded, DSP starts, the players and recorders start together, and each
// group of messages fires from a delay of a whole number of samples.
std::string patch(const PdCase &c, const std::vector<bool> &on, int bytes = 4)
{
    const int64_t computed = count_on(on);
    PatchText p;
    p.add("obj", "block~ " + std::to_string(c.block));
    const std::string start = p.add("obj", "loadbang");
    const std::string order = p.add("obj", "t b b b b");
    p.connect(start, 0, order, 0);
    const std::string files = p.add("obj", "soundfiler");

    std::string reads;
    std::string writes;
    std::vector<std::string> control_cords(c.boxes.size());
    std::vector<std::string> boxes(c.boxes.size());
    std::vector<std::map<int, std::string>> channel_snakes(c.boxes.size());
    for (size_t b = 0; b < c.boxes.size(); ++b) {
        const std::string n = std::to_string(b);
        const Box &x = c.boxes[b];
        const std::string box = p.add("obj", x.text);
        const std::string receive = p.add("obj", "r lp" + n);
        p.connect(receive, 0, box, 0);
        boxes[b] = box;
        // The variant's channels, and its control signal's, each joined into
        // one multichannel signal: a [snake~ in N] for each channel count the
        // case gives the box, the first one connected.
        std::map<int, std::string> &snakes = channel_snakes[b];
        std::string control; // none unless it joins channels
        if (multichannel(x)) {
            std::vector<int> counts = {x.channels};
            for (const Message &m : c.messages)
                if (m.box == static_cast<int>(b) && m.text.starts_with("channels "))
                    counts.push_back(std::stoi(m.text.substr(9)));
            const std::string zero = p.add("obj", "sig~ 0");
            for (const int count : counts) {
                if (snakes.count(count) != 0) continue;
                snakes[count] = p.add("obj", "snake~ in " + std::to_string(count));
                for (int k = 1; k <= count; ++k)
                    if (std::none_of(x.inputs.begin(), x.inputs.end(), [k](const Input &in) { return in.inlet == k; }))
                        p.connect(zero, 0, snakes[count], k - 1);
            }
            p.connect(snakes[x.channels], 0, box, 1);
            if (x.control_channels > 1) {
                control = p.add("obj", "snake~ in " + std::to_string(x.control_channels));
                for (int k = 2; k <= x.control_channels; ++k) p.connect(zero, 0, control, k - 1);
            }
        }
        for (const Input &in : x.inputs) {
            const std::string table = "in" + n + "_" + std::to_string(in.inlet);
            p.add("obj", "table " + table);
            const std::string player = p.add("obj", "tabplay~ " + table);
            p.connect(order, 1, player, 0);
            if (in.inlet == 0 && !control.empty()) {
                p.connect(player, 0, control, 0);
                control_cords[b] = control + " 0 " + box + " 0";
                p.connect(control, 0, box, 0);
            } else if (in.inlet > 0 && !snakes.empty()) {
                for (const auto &[count, snake] : snakes)
                    if (in.inlet <= count) p.connect(player, 0, snake, in.inlet - 1);
            } else {
                p.connect(player, 0, box, in.inlet);
            }
            if (in.inlet == 0 && control.empty()) control_cords[b] = player + " 0 " + box + " 0";
            reads += (reads.empty() ? "" : " \\, ") + std::string("read -resize ") + table + ".wav " + table;
        }
        p.add("obj", "table out" + n + " " + std::to_string(computed));
        const std::string recorder = p.add("obj", "tabwrite~ out" + n);
        p.connect(order, 1, recorder, 0);
        p.connect(box, 0, recorder, 0);
        writes += (writes.empty() ? "" : " \\, ") + std::string("write -bytes ") + std::to_string(bytes) + " out" + n +
                  ".wav out" + n;
    }
    if (!reads.empty()) {
        const std::string read = p.add("msg", reads);
        p.connect(order, 3, read, 0);
        p.connect(read, 0, files, 0);
    }
    const std::string dsp_on = p.add("msg", "\\; pd dsp 1");
    p.connect(order, 2, dsp_on, 0);

    // "channels N" to a variant moves its multichannel inlet's cord to the
    // [snake~ in N]; the messages come in the order of their frames.
    std::map<int64_t, std::string> at;
    std::vector<int> channels(c.boxes.size());
    for (size_t b = 0; b < c.boxes.size(); ++b) channels[b] = c.boxes[b].channels;
    for (const Message &m : c.messages) {
        std::string text = (m.box < 0 ? "pd " : "lp" + std::to_string(m.box) + " ") + escaped(m.text);
        if (m.text == "control off") text = "pd-run disconnect " + control_cords[static_cast<size_t>(m.box)];
        if (m.text == "control on") text = "pd-run connect " + control_cords[static_cast<size_t>(m.box)];
        if (m.text.starts_with("channels ")) {
            const auto b = static_cast<size_t>(m.box);
            const int count = std::stoi(m.text.substr(9));
            const std::string box = " 0 " + boxes[b] + " 1";
            text = "pd-run disconnect " + channel_snakes[b][channels[b]] + box + " \\; pd-run connect " +
                   channel_snakes[b][count] + box;
            channels[b] = count;
        }
        at[m.frame] += " \\; " + text;
    }
    for (const auto &[frame, text] : at) {
        const std::string delay = p.add("obj", "delay " + std::to_string(frame) + " 1 samp");
        const std::string send = p.add("msg", text.substr(1));
        p.connect(order, 0, delay, 0);
        p.connect(delay, 0, send, 0);
    }
    p.write_and_quit(order, c.frames, writes, files);

    return p.text_in("run");
}

// ---- The score --------------------------------------------------------------------------

// The same box for lanepick-render. The renderer's inputs run on while DSP is
// off, so its input files carry the samples that Pd plays at the frames that
// Pd computes, and silence between.
std::string score(const PdCase &c, size_t b, const std::vector<bool> &on, const fs::path &dir)
{
    std::string s = "box " + c.boxes[b].text + "\nrate " + std::to_string(sample_rate) + "\nvector " +
                    std::to_string(c.block) + "\nlength " + std::to_string(c.frames) + " samples\n";
    if (multichannel(c.boxes[b]))
        s += "channels " + std::to_string(c.boxes[b].channels) + "\ncontrol-channels " +
             std::to_string(c.boxes[b].control_channels) + "\n";
    for (const Input &in : c.boxes[b].inputs) {
        std::vector<double> samples(static_cast<size_t>(c.frames), 0.0);
        size_t played = 0;
        for (size_t t = 0; t < samples.size(); ++t)
            if (on[t] && played < in.samples.size()) samples[t] = in.samples[played++];
        const std::string file = "render" + std::to_string(b) + "_" + std::to_string(in.inlet) + ".txt";
        write_txt(dir / file, samples);
        s += (in.inlet == 0 ? std::string("control") : "input " + std::to_string(in.inlet)) + " file " + file + "\n";
    }
    for (const Message &m : c.messages) {
        // Pd sets up DSP anew, for every box, when a signal cord changes:
        // "channels N" takes a cord away, then connects another, and the
        // multichannel inlet has nothing connected in between.
        const bool moved = m.text.starts_with("channels ");
        const bool cord = m.text == "control off" || m.text == "control on" || moved;
        const std::string when = "at " + std::to_string(m.frame) + " samples ";
        if (cord && static_cast<size_t>(m.box) != b) {
            s += when + "dsp on\n";
            if (moved) s += when + "dsp on\n";
            continue;
        }
        if (m.box >= 0 && static_cast<size_t>(m.box) != b) continue;
        std::string action = m.text;
        if (m.box < 0) action = m.text == "dsp 1" ? "dsp on" : "dsp off";
        if (moved) s += when + "channels 0\n";
        s += when + action + "\n";
    }
    return s;
}

// ---- Running both hosts ----------------------------------------------------------------

fs::path case_dir(const std::string &name)
{
    fs::path dir = fs::path(LANEPICK_PD_RUNS) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs Pd headless on the patch in dir, with the folder of both package
// folders on its path; its console goes to console.txt. With a failing
// size, Pd's allocator fails for blocks of that size.
int run_pd(const fs::path &dir, const std::string &patch_file, size_t failing_size = 0, const PdProgram &pd = pd053)
{
    spit(dir / "pd.txt", pd_kind(pd) + "\n");
    const std::string failing = failing_size == 0
                                    ? ""
                                    : "LD_PRELOAD=" + shell_quoted(LANEPICK_FAILING_CALLOC) +
                                          " LANEPICK_FAILING_CALLOC_SIZE=" + std::to_string(failing_size) + " ";
    return run_headless(dir, pd.program,
                        "-path " + shell_quoted(LANEPICK_PD_PACKAGES) + " -path " + shell_quoted(LANEPICK_PD_PACKAGE) +
                            " " + patch_file,
                        120, failing);
}

// A case in one Pd.
struct PdRun {
    PdProgram pd;
    PdCase c;
    std::string name;
};

class PdAgainstRenderer : public ::testing::TestWithParam<PdRun> {};

TEST_P(PdAgainstRenderer, RecordingsEqualTheRenderRoundedToFloat32)
{
    const PdProgram &pd = GetParam().pd;
    const PdCase &c = GetParam().c;
    for (const Message &m : c.messages)
        ASSERT_EQ(m.frame % std::max(64, c.block), 0) << "a message between block borders: " << m.text;
    const fs::path dir = case_dir(GetParam().name);
    const std::vector<bool> on = dsp_on_frames(c);
    const int64_t computed = count_on(on);

    for (size_t b = 0; b < c.boxes.size(); ++b)
        for (const Input &in : c.boxes[b].inputs)
            write_wav(dir / ("in" + std::to_string(b) + "_" + std::to_string(in.inlet) + ".wav"), in.samples);
    spit(dir / "case.pd", patch(c, on, pd.doubles ? 8 : 4));
    ASSERT_EQ(run_pd(dir, "case.pd", 0, pd), 0) << slurp(dir / "console.txt");
    std::vector<std::string> failures;
    for (const std::string &line : console_lines(dir))
        if (says_failure(line)) failures.push_back(line);
    EXPECT_EQ(failures, c.said);

    for (size_t b = 0; b < c.boxes.size(); ++b) {
        const std::string n = std::to_string(b);
        spit(dir / ("box" + n + ".score"), score(c, b, on, dir));
        // --lenient: a message the box ignores in Pd (a short "set") is ignored
        // by the renderer's host too, as it would be, instead of refused.
        const std::string render = shell_quoted(LANEPICK_RENDER_COMMAND) + " --lenient " +
                                   shell_quoted(dir / ("box" + n + ".score")) + " -o " +
                                   shell_quoted(dir / ("render" + n + ".f64")) + " > " +
                                   shell_quoted(dir / ("render" + n + ".log")) + " 2>&1";
        ASSERT_EQ(std::system(render.c_str()), 0) << slurp(dir / ("render" + n + ".log"));

        // Float Pd's recordings are the render rounded to float32, pd64's the render.
        std::vector<double> recorded;
        if (pd.doubles) {
            recorded = read_wav64(dir / ("out" + n + ".wav"));
        } else {
            const std::vector<float> floats = read_wav(dir / ("out" + n + ".wav"));
            recorded.assign(floats.begin(), floats.end());
        }
        const std::vector<double> rendered = read_f64(dir / ("render" + n + ".f64"));
        ASSERT_EQ(recorded.size(), static_cast<size_t>(computed)) << c.boxes[b].text;
        ASSERT_EQ(rendered.size(), static_cast<size_t>(c.frames)) << c.boxes[b].text;
        size_t i = 0;
        int differences = 0;
        for (size_t t = 0; t < rendered.size(); ++t) {
            if (!on[t]) continue;
            const double expected = pd.doubles ? rendered[t] : double{static_cast<float>(rendered[t])};
            if (std::memcmp(&expected, &recorded[i], 8) != 0 && ++differences <= 5)
                ADD_FAILURE() << c.boxes[b].text << ": frame " << t << " (Pd sample " << i << "): Pd " << recorded[i]
                              << ", render " << expected;
            ++i;
        }
        EXPECT_EQ(differences, 0) << c.boxes[b].text;
    }
}

constexpr int64_t n = 4096;

std::vector<Input> tones(int count, int64_t length = n)
{
    std::vector<Input> inputs;
    for (int k = 1; k <= count; ++k) inputs.push_back({k, tone(k, length)});
    return inputs;
}

std::vector<Input> with_control(std::vector<Input> inputs, std::vector<float> control)
{
    inputs.insert(inputs.begin(), Input{0, std::move(control)});
    return inputs;
}

// A control signal that names inputs, with values between and beyond them.
std::vector<float> naming_control(int64_t length)
{
    return steps(length, {{300, 0.0f},
                          {500, 1.0f},
                          {260, 2.75f},
                          {400, 5.0f},
                          {333, -0.5f},
                          {300, 3.0f},
                          {200, 1e10f},
                          {500, 2.0f},
                          {100, 2.5f},
                          {300, 1.0f}});
}

// A control signal whose changes step through the inputs.
std::vector<float> stepping_control(int64_t length)
{
    return steps(length, {{200, 0.0f},
                          {300, 1.0f},
                          {300, 2.0f},
                          {300, 7.0f},
                          {200, -1.0f},
                          {300, 5.0f},
                          {250, 0.0f},
                          {300, 5.0f},
                          {300, 3.0f},
                          {300, 3.5f},
                          {300, 9.0f}});
}

// One message at every block border, over and over: changes in the middle of
// fades, reversals, repeats, wraps and values out of range.
std::vector<Message> a_message_every_block(int64_t length)
{
    const char *texts[] = {"int 1",     "int 3",        "next",  "float 0.5",  "set 3 0 1", "int 4",      "int 3",
                           "bang",      "ramptime 1.5", "int 2", "float 1e10", "int -2",    "ramptime 3", "2",
                           "set 0 0 0", "next",         "int 4", "int 4",      "int 1"};
    std::vector<Message> messages;
    size_t k = 0;
    for (int64_t frame = 64; frame < length; frame += 64) messages.push_back({frame, 0, texts[k++ % std::size(texts)]});
    return messages;
}

const PdCase pd_cases[] = {
    {"AMessageAtEveryBlockBorder",
     64,
     2 * n,
     {{"lanepick~ 4 2 @ramptime 3",
       {{1, noise(1, 2 * n)}, {2, noise(2, 2 * n)}, {3, noise(3, 2 * n)}, {4, noise(4, 2 * n)}}}},
     a_message_every_block(2 * n)},
    {"SelectionAndCrossfades",
     64,
     n,
     {{"lanepick~ 3 1 @ramptime 2", tones(3)}},
     {{512, 0, "int 2"},
      {1024, 0, "int 3"},
      {1088, 0, "int 1"}, // 64 samples into the 88-sample fade
      {1536, 0, "int 0"},
      {2048, 0, "float 2.75"},
      {2560, 0, "3"},
      {3072, 0, "int 9"},
      {3584, 0, "float -1"}}},
    {"NextAndBangWrapAround",
     64,
     n,
     {{"lanepick~ 3 @ramptime 1", tones(3)}},
     {{256, 0, "next"}, {768, 0, "next"}, {1280, 0, "next"}, {1792, 0, "bang"}, {2304, 0, "bang"}, {2816, 0, "next"}}},
    {"SetSelectsByConnectionEntry",
     64,
     n,
     {{"lanepick~ 4 3 @ramp 1", tones(4)}},
     {{256, 0, "set 1 0 1"},
      {768, 0, "set 1 0 0"},
      {1024, 0, "set 4 0 0"},
      {1280, 0, "set 2 0 -2"},
      {1792, 0, "set 1 1 1"},
      {2048, 0, "set -1 0 1"},
      {2560, 0, "set 0 0 1"},
      {3072, 0, "set 3 0"}},
     {"error: lanepick~: set: expected three numbers (IN OUT GAIN), found 2; the box ignores any other set"}},
    {"EqualPowerCurve",
     64,
     n,
     {{"lanepick~ 3 1 @ramptime 20 @curve 1", tones(3)}},
     {{256, 0, "int 2"},
      {640, 0, "int 1"}, // reversed mid-fade
      {1024, 0, "int 3"},
      {1280, 0, "curve 0"},
      {1536, 0, "curve 1"},
      {2048, 0, "int 2"},
      {2304, 0, "curve 5"}}},
    {"SignalControlSelectsSampleBySample",
     64,
     n,
     {{"lanepick~ 3 @ramptime 1", with_control(tones(3), naming_control(n))}},
     {{1024, 0, "int 2"}, {2048, 0, "ramptime 0.5"}}},
    {"ControlCordRemovedAndRestoredWhileRunning",
     64,
     n,
     {{"lanepick~ 3 1 @ramptime 1", with_control(tones(3), naming_control(n))},
      {"lanepick~ 3 @stepmode 1", with_control(tones(3), stepping_control(n))}},
     {{512, 0, "2"},
      {1024, 0, "control off"},
      {1536, 0, "int 3"},
      {1600, 1, "control off"},
      {2048, 0, "control on"},
      {2048, 1, "next"},
      {2560, 1, "control on"},
      {3072, 0, "control off"}}},
    {"StepModeAdvancesOnEachChange",
     64,
     n,
     {{"lanepick~ 3 @stepmode 1", with_control(tones(3), stepping_control(n))}},
     {{2304, 0, "stepmode 0"}, {2816, 0, "stepmode 1"}, {3328, 0, "ramptime 0.25"}}},
    {"RamptimeChangesTakeTheNextChange",
     64,
     n,
     {{"lanepick~ 2 1", tones(2)}},
     {{256, 0, "ramptime 5"},
      {512, 0, "int 2"},
      {1024, 0, "ramp 0.5"},
      {1280, 0, "int 1"},
      {1536, 0, "ramptime 0"},
      {1792, 0, "int 2"},
      {2048, 0, "ramptime 3"},
      {2112, 0, "ramptime 0.75"},
      {2304, 0, "int 1"},
      {3072, 0, "ramptime -3"},
      {3328, 0, "int 2"}}},
    {"ManyBoxesInOnePatch",
     64,
     n,
     {{"lanepick~ 2 1 @ramptime 1", tones(2)},
      {"lanepick~ 4 @ramptime 3", tones(4)},
      {"lanepick~ 3 2 @stepmode 1", with_control(tones(3), stepping_control(n))},
      {"lanepick~ 3", with_control(tones(3), naming_control(n))}},
     {{512, 0, "int 2"},
      {512, 1, "next"},
      {1024, 1, "int 4"},
      {1088, 1, "int 2"},
      {1536, 0, "bang"},
      {2048, 2, "ramptime 1"},
      {2560, 1, "set 0 0 1"},
      {3072, 3, "stepmode 1"}}},
    {"BlockSize16",
     16,
     n,
     {{"lanepick~ 3 1 @ramptime 1", tones(3)},
      {"lanepick~ 3 @ramptime 0.5", with_control(tones(3), naming_control(n))}},
     {{512, 0, "int 2"}, {576, 0, "int 3"}, {1536, 0, "next"}, {2048, 1, "stepmode 1"}, {3072, 0, "int 0"}}},
    {"BlockSize256",
     256,
     n,
     {{"lanepick~ 3 1 @ramptime 10", tones(3)},
      {"lanepick~ 3 @ramptime 0.5 @stepmode 1", with_control(tones(3), stepping_control(n))}},
     {{512, 0, "int 2"}, {768, 0, "int 3"}, {1536, 0, "next"}, {2048, 1, "stepmode 0"}, {3072, 0, "int 0"}}},
    {"DspSwitchedOffAndOn",
     64,
     n,
     {{"lanepick~ 3 1 @ramptime 5", tones(3)},
      {"lanepick~ 3 @stepmode 1", with_control(tones(3), stepping_control(n))}},
     {{512, 0, "int 2"},
      {640, -1, "dsp 0"}, // 128 samples into the 220-sample fade
      {768, 0, "int 3"},
      {1024, -1, "dsp 1"},
      {2048, -1, "dsp 0"},
      {2048, 0, "int 1"},
      {2048, -1, "dsp 1"},
      {2560, 0, "int 2"},
      {2752, -1, "dsp 0"},
      {3008, -1, "dsp 1"}}},
    {"CreationArgumentsOutOfRange",
     64,
     n,
     {{"lanepick~ 0", tones(1)},
      {"lanepick~ -4 1", tones(1)},
      {"lanepick~ 2000 1500", {{1, tone(1, n)}, {1023, tone(2, n)}, {1024, tone(3, n)}}},
      {"lanepick~ 3 7 @ramptime 1", tones(3)},
      {"lanepick~ 3 -2 @ramptime 1", tones(3)}},
     {{512, 0, "int 1"}, {1024, 2, "int 1023"}, {1536, 3, "int 2"}, {2048, 4, "next"}, {2560, 2, "next"}}},
    // The variant follows its inlet's channel count, whatever its argument.
    {"VariantChannelsAsTheArgumentSays",
     64,
     n,
     {{"mcs.lanepick~ 4 1 @ramptime 2", tones(4), 4}},
     {{512, 0, "int 2"},
      {1024, 0, "int 4"},
      {1088, 0, "int 1"},
      {1536, 0, "next"},
      {2048, 0, "set 3 0 1"},
      {2560, 0, "int 9"},
      {3072, 0, "int 0"}}},
    {"VariantChannelsAboveTheArgument",
     64,
     n,
     {{"mcs.lanepick~ 2 2 @ramptime 1", tones(5), 5}, {"mcs.lanepick~ @ramptime 0.5", tones(3), 3}},
     {{512, 0, "int 5"},
      {1024, 0, "next"},
      {1536, 0, "int 4"},
      {1536, 1, "int 3"},
      {2048, 1, "next"},
      {2560, 0, "float 2.5"},
      {3072, 1, "set 2 0 1"}}},
    {"VariantChannelsBelowTheArgument",
     64,
     n,
     {{"mcs.lanepick~ 6 5 @ramptime 1", tones(3), 3}, {"mcs.lanepick~ 8 @ramptime 1", {{2, tone(2, n)}}, 2}},
     {{512, 0, "int 6"}, {1024, 0, "int 1"}, {1024, 1, "int 8"}, {1536, 0, "bang"}, {2048, 1, "int 1"}}},
    {"VariantSelectedByAMultichannelControlSignal",
     64,
     n,
     {{"mcs.lanepick~ 3 @ramptime 1", with_control(tones(3), naming_control(n)), 3, 2},
      {"mcs.lanepick~ 2 @stepmode 1", with_control(tones(4), stepping_control(n)), 4},
      {"mcs.lanepick~ 4 1 @ramptime 1", with_control(tones(4), naming_control(n)), 4, 3}},
     {{1024, 2, "control off"}, {1536, 0, "int 2"}, {2048, 2, "control on"}, {2560, 1, "stepmode 0"}}},
    // A variant's multichannel cord moved to a signal of other channels while
    // DSP runs: Pd sets up DSP again, with nothing connected, then with the
    // new signal, for every box.
    {"VariantChannelCountChangesWhileRunning",
     64,
     n,
     {{"mcs.lanepick~ 3 2 @ramptime 1", tones(5), 3},
      {"lanepick~ 3 @ramptime 1", with_control(tones(3), naming_control(n))},
      {"mcs.lanepick~ 2 @stepmode 1", with_control(tones(4), stepping_control(n)), 2}},
     {{512, 0, "int 3"},
      {1024, 0, "channels 5"},
      {1536, 0, "int 5"},
      {2048, 0, "channels 2"},
      {2048, 2, "channels 4"},
      {2560, 0, "int 2"},
      {3072, 0, "channels 4"},
      {3200, 0, "next"}}},
};

// Every case in every Pd that has what it needs.
std::vector<PdRun> pd_runs()
{
    std::vector<PdRun> runs;
    for (const PdProgram &pd : pd_programs()) {
        for (const PdCase &c : pd_cases) {
            if (!pd.multichannel && std::any_of(c.boxes.begin(), c.boxes.end(), multichannel)) continue;
            runs.push_back({pd, c, prefixed(pd, c.name)});
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, PdAgainstRenderer, ::testing::ValuesIn(pd_runs()), case_name<PdRun>);

// ---- What Pd's console says ---------------------------------------------------------

// The Pds a case is for.
enum class For { every_pd, pd_without_multichannel, pd_with_multichannel };

struct ConsoleCase {
    const char *name;
    std::vector<std::string> boxes;
    std::vector<std::string> messages; // to the first box, at load
    std::vector<std::string> expected; // each the text of one console line that says "error"
    size_t failing_size = 0;           // bytes of the one allocation that fails, if any
    For pds = For::every_pd;
};

struct ConsoleRun {
    PdProgram pd;
    ConsoleCase c;
    std::string name;
};

class PdConsole : public ::testing::TestWithParam<ConsoleRun> {};

TEST_P(PdConsole, SaysWhatWentWrongAndRunsOn)
{
    const PdProgram &pd = GetParam().pd;
    const ConsoleCase &c = GetParam().c;
    const fs::path dir = case_dir("console_" + GetParam().name);
    PatchText p;
    std::vector<std::string> boxes;
    for (const std::string &text : c.boxes) boxes.push_back(p.add("obj", text));
    const std::string receive = p.add("obj", "r lp0");
    p.connect(receive, 0, boxes.front(), 0);
    const std::string start = p.add("obj", "loadbang");
    std::string text;
    for (const std::string &m : c.messages) text += " \\; lp0 " + escaped(m);
    const std::string send = p.add("msg", text.substr(text.empty() ? 0 : 1) + " \\; pd dsp 1 \\; pd quit");
    p.connect(start, 0, send, 0);
    spit(dir / "case.pd", p.text());
    ASSERT_EQ(run_pd(dir, "case.pd", c.failing_size, pd), 0) << slurp(dir / "console.txt");

    std::vector<std::string> failures;
    for (const std::string &line : console_lines(dir))
        if (says_failure(line)) failures.push_back(line);
    std::vector<std::string> unexpected = failures;
    for (const std::string &e : c.expected) {
        auto found = std::find_if(unexpected.begin(), unexpected.end(),
                                  [&](const std::string &line) { return line.find(e) != std::string::npos; });
        if (found == unexpected.end())
            ADD_FAILURE() << "no console line says: " << e << "\n" << slurp(dir / "console.txt");
        else
            unexpected.erase(found);
    }
    for (const std::string &line : unexpected) ADD_FAILURE() << "unexpected: " << line;
}

const ConsoleCase console_cases[] = {
    {"EveryMessageAndAttributeIsTaken",
     {"lanepick~ 3 1 @ramptime 10 @ramp 5 @stepmode 1"},
     {"int 2", "float 1.5", "2", "bang", "next", "set 1 0 1", "ramptime 20", "ramp 3", "stepmode 0", "list 3"},
     {}},
    {"UnknownMessage", {"lanepick~ 2"}, {"frob 1"}, {"lanepick~: no method for 'frob'"}},
    {"NumberMessagesWithoutNumbers",
     {"lanepick~ 2"},
     {"int", "int two", "ramptime", "stepmode on"},
     {"Bad arguments for message 'int' to object 'lanepick~'", "Bad arguments for message 'int' to object 'lanepick~'",
      "lanepick~: ramptime: missing value (a number)",
      "lanepick~: stepmode: expected a whole number, found the symbol \"on\""}},
    {"UnknownAttributeAmongCreationArguments",
     {"lanepick~ 2 1 @fade 3 @ramptime"},
     {"int 1"},
     {"lanepick~: no attribute 'fade'", "lanepick~: ramptime: missing value (a number)"}},
    {"MultichannelVariantIsRefused",
     {"lanepick~ 2", "mcs.lanepick~ 8"},
     {"int 1"},
     {"mcs.lanepick~: needs the multichannel signals of Pd 0.54 or later, and this is Pd 0.53.1; use lanepick~ with "
      "one inlet per input",
      "couldn't create"},
     0,
     For::pd_without_multichannel},
    {"MultichannelVariantAloneIsRefused",
     {"mcs.lanepick~ 8"},
     {"int 1"},
     {"mcs.lanepick~: needs the multichannel signals of Pd 0.54 or later", "couldn't create"},
     0,
     For::pd_without_multichannel},
    {"MultichannelVariantIsMade",
     {"mcs.lanepick~ 8 @ramptime 5", "lanepick~ 2"},
     {"int 1", "next", "set 2 0 1", "ramptime 20", "stepmode 1"},
     {},
     0,
     For::pd_with_multichannel},
    {"MultichannelVariantUnknownMessage",
     {"mcs.lanepick~ 2"},
     {"frob 1"},
     {"lanepick~: no method for 'frob'"},
     0,
     For::pd_with_multichannel},
    {"DictionaryMessagesAreNotMessages",
     {"lanepick~ 2"},
     {"getconnections", "dsp64"},
     {"lanepick~: no method for 'getconnections'", "lanepick~: no method for 'dsp64'"}},
    // 777 ramp slots of 24 bytes and their 777 places on the list of ramping
    // slots, 4 bytes each, after the 16 bytes in front of every block.
    {"NoMemoryForTheRampSlotsRefusesTheBox",
     {"lanepick~ 3", "lanepick~ 777"},
     {"int 2"},
     {"couldn't create"},
     777 * (24 + 4) + 16},
    // The pointers to Pd's 778 input vectors: enough inlets to give the
    // block a size that Pd itself does not ask for.
    {"NoMemoryForDspBuffersIsReported", {"lanepick~ 777"}, {"int 2"}, {"lanepick~: out of memory for DSP"}, 778 * 8},
};

std::vector<ConsoleRun> console_runs()
{
    std::vector<ConsoleRun> runs;
    for (const PdProgram &pd : pd_programs()) {
        for (const ConsoleCase &c : console_cases) {
            if ((c.pds == For::pd_without_multichannel && pd.multichannel) ||
                (c.pds == For::pd_with_multichannel && !pd.multichannel))
                continue;
            runs.push_back({pd, c, prefixed(pd, c.name)});
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, PdConsole, ::testing::ValuesIn(console_runs()), case_name<ConsoleRun>);

// A number sent to a signal inlet without a cord sets the one value it
// carries, which Pd 0.54 and later hand over alone: the box routes it, and
// a new value, while DSP runs. Input 1 has a cord, input 2 (selected) and
// the variant's multichannel inlet have none.
class PdInletWithoutACord : public ::testing::TestWithParam<PdProgram> {};

TEST_P(PdInletWithoutACord, CarriesTheNumberLastSentToIt)
{
    const PdProgram &pd = GetParam();
    const fs::path dir = case_dir("no_cord_" + prefixed(pd, "values"));
    PatchText p;
    const std::string plain = p.add("obj", "lanepick~ 2 2");
    const std::string input = p.add("obj", "sig~ 0.5");
    p.connect(input, 0, plain, 1);
    const std::string start = p.add("obj", "loadbang");
    const std::string first = p.add("msg", "0.25");
    p.connect(start, 0, first, 0);
    p.connect(first, 0, plain, 2);
    p.connect(start, 0, p.add("msg", "\\; pd dsp 1"), 0);
    const std::string later = p.add("obj", "delay 100");
    p.connect(start, 0, later, 0);
    const std::string second = p.add("msg", "-0.75");
    p.connect(later, 0, second, 0);
    p.connect(second, 0, plain, 2);
    const std::string look = p.add("obj", "snapshot~");
    p.connect(plain, 0, look, 0);
    const std::string print = p.add("obj", "print value");
    p.connect(look, 0, print, 0);
    for (const int at : {50, 200}) {
        const std::string wait = p.add("obj", "delay " + std::to_string(at));
        p.connect(start, 0, wait, 0);
        p.connect(wait, 0, look, 0);
    }
    std::vector<std::string> expected = {"value: 0.25", "value: -0.75"};
    if (pd.multichannel) {
        const std::string variant = p.add("obj", "mcs.lanepick~ 1 1");
        const std::string value = p.add("msg", "0.125");
        p.connect(start, 0, value, 0);
        p.connect(value, 0, variant, 1);
        const std::string snapshot = p.add("obj", "snapshot~");
        p.connect(variant, 0, snapshot, 0);
        p.connect(snapshot, 0, p.add("obj", "print variant"), 0);
        const std::string wait = p.add("obj", "delay 150");
        p.connect(start, 0, wait, 0);
        p.connect(wait, 0, snapshot, 0);
        expected = {"value: 0.25", "variant: 0.125", "value: -0.75"};
    }
    const std::string end = p.add("obj", "delay 300");
    p.connect(start, 0, end, 0);
    p.connect(end, 0, p.add("msg", "\\; pd quit"), 0);
    spit(dir / "case.pd", p.text());
    ASSERT_EQ(run_pd(dir, "case.pd", 0, pd), 0) << slurp(dir / "console.txt");
    EXPECT_EQ(console_lines(dir), expected);
}

// An input whose cord is taken away while DSP runs carries its inlet's value
// (0) from then on, not the last block of its signal: a [phasor~] of one
// period a block starts each block at 0, the inlet's value.
TEST_P(PdInletWithoutACord, IsSilentOnceItsCordIsGone)
{
    const PdProgram &pd = GetParam();
    const fs::path dir = case_dir("no_cord_" + prefixed(pd, "disconnected"));
    PatchText p;
    const std::string box = p.add("obj", "lanepick~ 2 2");
    const std::string phasor = p.add("obj", "phasor~ " + std::to_string(sample_rate / 64.0));
    p.connect(phasor, 0, box, 2);
    const std::string start = p.add("obj", "loadbang");
    p.connect(start, 0, p.add("msg", "\\; pd dsp 1"), 0);
    const std::string cut = p.add("obj", "delay 50");
    p.connect(start, 0, cut, 0);
    p.connect(cut, 0, p.add("msg", "\\; pd-run disconnect " + phasor + " 0 " + box + " 2"), 0);
    const std::string look = p.add("obj", "snapshot~");
    p.connect(box, 0, look, 0);
    p.connect(look, 0, p.add("obj", "print value"), 0);
    for (const int at : {30, 80}) {
        const std::string wait = p.add("obj", "delay " + std::to_string(at));
        p.connect(start, 0, wait, 0);
        p.connect(wait, 0, look, 0);
    }
    const std::string end = p.add("obj", "delay 100");
    p.connect(start, 0, end, 0);
    p.connect(end, 0, p.add("msg", "\\; pd quit"), 0);
    spit(dir / "case.pd", p.text_in("run"));
    ASSERT_EQ(run_pd(dir, "case.pd", 0, pd), 0) << slurp(dir / "console.txt");
    EXPECT_EQ(console_lines(dir), (std::vector<std::string>{"value: 0.984375", "value: 0"}));
}

INSTANTIATE_TEST_SUITE_P(Pds, PdInletWithoutACord, ::testing::ValuesIn(pd_programs()),
                         [](const ::testing::TestParamInfo<PdProgram> &info) { return pd_kind(info.param); });

// The package's help patches, found on Pd's path and opened from a patch
// that uses them, with DSP on for a second; the variant's in Pds that have
// multichannel signals.
struct HelpRun {
    PdProgram pd;
    std::string help;
    std::string name;
};

std::vector<HelpRun> help_runs()
{
    std::vector<HelpRun> runs;
    for (const PdProgram &pd : pd_programs()) {
        runs.push_back({pd, "lanepick~-help", prefixed(pd, "lanepick")});
        if (pd.multichannel) runs.push_back({pd, "mcs.lanepick~-help", prefixed(pd, "mcs_lanepick")});
    }
    return runs;
}

class PdHelpPatches : public ::testing::TestWithParam<HelpRun> {};

TEST_P(PdHelpPatches, OpenAndRunWithoutErrors)
{
    const HelpRun &run = GetParam();
    const fs::path dir = case_dir("help_patch_" + run.name);
    PatchText p;
    p.add("obj", run.help);
    const std::string start = p.add("obj", "loadbang");
    const std::string on = p.add("msg", "\\; pd dsp 1");
    const std::string wait = p.add("obj", "delay 1000");
    const std::string quit = p.add("msg", "\\; pd quit");
    p.connect(start, 0, on, 0);
    p.connect(start, 0, wait, 0);
    p.connect(wait, 0, quit, 0);
    spit(dir / "case.pd", p.text());
    // The variant's help patch is in the package folder of each name.
    const fs::path folder =
        fs::path(LANEPICK_PD_PACKAGES) / (run.help == "lanepick~-help" ? "lanepick~" : "mcs.lanepick~");
    ASSERT_EQ(run_pd(dir, "-path " + shell_quoted(folder) + " case.pd", 0, run.pd), 0) << slurp(dir / "console.txt");
    for (const std::string &line : console_lines(dir)) EXPECT_FALSE(says_failure(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(Patches, PdHelpPatches, ::testing::ValuesIn(help_runs()), case_name<HelpRun>);

} // namespace
