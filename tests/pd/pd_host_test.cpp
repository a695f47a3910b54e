// lanepick~ in the real Pure Data, headless, loaded from the package folder
// as a user installs it. Each case becomes a Pd patch that plays float32
// inputs from arrays into lanepick~ boxes, sends their messages at block
// borders and records every box's output, and, for every box, a score that
// gives lanepick-render the same samples and messages.
// Each Pd recording must equal the render rounded to float32, bit for bit,
// and Pd's console must stay free of errors. Pd gives these boxes the vector
// of their last input as their output vector, so every case also runs in
// place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/pd/wav.h"

namespace fs = std::filesystem;

namespace {

constexpr int sample_rate = 44100;

// ---- Files ---------------------------------------------------------------------

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::read_wav;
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

std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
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
// the i-th sample that Pd computes, DSP pauses not counted.
struct Input {
    int inlet;
    std::vector<float> samples;
};

struct Box {
    std::string text; // the creation text, as typed into the box
    std::vector<Input> inputs;
};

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

// Objects and cords of one canvas, in Pd's file format.
class Canvas {
public:
    int add(const std::string &line)
    {
        lines_.push_back("#X " + line + ";");
        return static_cast<int>(lines_.size()) - 1;
    }
    int obj(const std::string &text) { return add("obj 10 " + std::to_string(10 + 30 * lines_.size()) + " " + text); }
    int msg(const std::string &text) { return add("msg 10 " + std::to_string(10 + 30 * lines_.size()) + " " + text); }
    void connect(int from, int outlet, int to, int inlet)
    {
        cords_.push_back("#X connect " + std::to_string(from) + " " + std::to_string(outlet) + " " +
                         std::to_string(to) + " " + std::to_string(inlet) + ";");
    }
    std::string text() const
    {
        std::string s;
        for (const std::string &l : lines_) s += l + "\n";
        for (const std::string &l : cords_) s += l + "\n";
        return s;
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> cords_;
};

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
std::string patch(const PdCase &c, const std::vector<bool> &on)
{
    const int64_t computed = count_on(on);
    Canvas p;
    p.obj("block~ " + std::to_string(c.block));
    const int start = p.obj("loadbang");
    const int order = p.obj("t b b b b");
    p.connect(start, 0, order, 0);
    const int files = p.obj("soundfiler");

    std::string reads;
    std::string writes;
    std::vector<std::string> control_cords(c.boxes.size());
    for (size_t b = 0; b < c.boxes.size(); ++b) {
        const std::string n = std::to_string(b);
        const int box = p.obj(c.boxes[b].text);
        const int receive = p.obj("r lp" + n);
        p.connect(receive, 0, box, 0);
        for (const Input &in : c.boxes[b].inputs) {
            const std::string table = "in" + n + "_" + std::to_string(in.inlet);
            p.obj("table " + table);
            const int player = p.obj("tabplay~ " + table);
            p.connect(order, 1, player, 0);
            p.connect(player, 0, box, in.inlet);
            if (in.inlet == 0) control_cords[b] = std::to_string(player) + " 0 " + std::to_string(box) + " 0";
            reads += (reads.empty() ? "" : " \\, ") + std::string("read -resize ") + table + ".wav " + table;
        }
        p.obj("table out" + n + " " + std::to_string(computed));
        const int recorder = p.obj("tabwrite~ out" + n);
        p.connect(order, 1, recorder, 0);
        p.connect(box, 0, recorder, 0);
        writes += (writes.empty() ? "" : " \\, ") + std::string("write -bytes 4 out") + n + ".wav out" + n;
    }
    if (!reads.empty()) {
        const int read = p.msg(reads);
        p.connect(order, 3, read, 0);
        p.connect(read, 0, files, 0);
    }
    const int dsp_on = p.msg("\\; pd dsp 1");
    p.connect(order, 2, dsp_on, 0);

    std::map<int64_t, std::string> at;
    for (const Message &m : c.messages) {
        std::string text = (m.box < 0 ? "pd " : "lp" + std::to_string(m.box) + " ") + escaped(m.text);
        if (m.text == "control off") text = "pd-run disconnect " + control_cords[static_cast<size_t>(m.box)];
        if (m.text == "control on") text = "pd-run connect " + control_cords[static_cast<size_t>(m.box)];
        at[m.frame] += " \\; " + text;
    }
    for (const auto &[frame, text] : at) {
        const int delay = p.obj("delay " + std::to_string(frame) + " 1 samp");
        const int send = p.msg(text.substr(1));
        p.connect(order, 0, delay, 0);
        p.connect(delay, 0, send, 0);
    }
    const int end = p.obj("delay " + std::to_string(c.frames) + " 1 samp");
    const int finish = p.obj("t b b");
    const int write = p.msg(writes);
    const int quit = p.msg("\\; pd quit");
    p.connect(order, 0, end, 0);
    p.connect(end, 0, finish, 0);
    p.connect(finish, 1, write, 0);
    p.connect(write, 0, files, 0);
    p.connect(finish, 0, quit, 0);

    return "#N canvas 0 0 800 600 12;\n#N canvas 0 0 800 600 run 0;\n" + p.text() + "#X restore 10 10 pd run;\n";
}

// ---- The score --------------------------------------------------------------------------

// The same box for lanepick-render. The renderer's inputs run on while DSP is
// off, so its input files carry the samples that Pd plays at the frames that
// Pd computes, and silence between.
std::string score(const PdCase &c, size_t b, const std::vector<bool> &on, const fs::path &dir)
{
    std::string s = "box " + c.boxes[b].text + "\nrate " + std::to_string(sample_rate) + "\nvector " +
                    std::to_string(c.block) + "\nlength " + std::to_string(c.frames) + " samples\n";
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
        // Pd sets up DSP anew, for every box, when a signal cord changes.
        const bool cord = m.text == "control off" || m.text == "control on";
        if (cord && static_cast<size_t>(m.box) != b) {
            s += "at " + std::to_string(m.frame) + " samples dsp on\n";
            continue;
        }
        if (m.box >= 0 && static_cast<size_t>(m.box) != b) continue;
        std::string action = m.text;
        if (m.box < 0) action = m.text == "dsp 1" ? "dsp on" : "dsp off";
        s += "at " + std::to_string(m.frame) + " samples " + action + "\n";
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

// Runs Pd headless on the patch in dir; its console goes to console.txt.
// With a failing size, Pd's allocator fails for blocks of that size.
int run_pd(const fs::path &dir, const std::string &patch_file, size_t failing_size = 0)
{
    const std::string failing = failing_size == 0
                                    ? ""
                                    : "LD_PRELOAD=" + quoted(LANEPICK_FAILING_CALLOC) +
                                          " LANEPICK_FAILING_CALLOC_SIZE=" + std::to_string(failing_size) + " ";
    const std::string command = "cd " + quoted(dir) + " && " + failing + "timeout 120 " + quoted(LANEPICK_PD_PROGRAM) +
                                " -nogui -batch -nosound -noprefs -nrt -stderr -r " + std::to_string(sample_rate) +
                                " -path " + quoted(LANEPICK_PD_PACKAGE) + " " + patch_file + " > console.txt 2>&1";
    return std::system(command.c_str());
}

std::vector<std::string> console_lines(const fs::path &dir)
{
    std::vector<std::string> lines;
    std::istringstream in(slurp(dir / "console.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool is_failure(std::string line)
{
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return line.find("error") != std::string::npos || line.find("couldn't create") != std::string::npos;
}

class PdAgainstRenderer : public ::testing::TestWithParam<PdCase> {};

TEST_P(PdAgainstRenderer, RecordingsEqualTheRenderRoundedToFloat32)
{
    const PdCase &c = GetParam();
    for (const Message &m : c.messages)
        ASSERT_EQ(m.frame % std::max(64, c.block), 0) << "a message between block borders: " << m.text;
    const fs::path dir = case_dir(c.name);
    const std::vector<bool> on = dsp_on_frames(c);
    const int64_t computed = count_on(on);

    for (size_t b = 0; b < c.boxes.size(); ++b)
        for (const Input &in : c.boxes[b].inputs)
            write_wav(dir / ("in" + std::to_string(b) + "_" + std::to_string(in.inlet) + ".wav"), in.samples);
    spit(dir / "case.pd", patch(c, on));
    ASSERT_EQ(run_pd(dir, "case.pd"), 0) << slurp(dir / "console.txt");
    for (const std::string &line : console_lines(dir)) EXPECT_FALSE(is_failure(line)) << line;

    for (size_t b = 0; b < c.boxes.size(); ++b) {
        const std::string n = std::to_string(b);
        spit(dir / ("box" + n + ".score"), score(c, b, on, dir));
        // --lenient: a message the box ignores in Pd (a short "set") is ignored
        // by the renderer's host too, as it would be, instead of refused.
        const std::string render =
            quoted(LANEPICK_RENDER_COMMAND) + " --lenient " + quoted(dir / ("box" + n + ".score")) + " -o " +
            quoted(dir / ("render" + n + ".f64")) + " > " + quoted(dir / ("render" + n + ".log")) + " 2>&1";
        ASSERT_EQ(std::system(render.c_str()), 0) << slurp(dir / ("render" + n + ".log"));

        const std::vector<float> recorded = read_wav(dir / ("out" + n + ".wav"));
        const std::vector<double> rendered = read_f64(dir / ("render" + n + ".f64"));
        ASSERT_EQ(recorded.size(), static_cast<size_t>(computed)) << c.boxes[b].text;
        ASSERT_EQ(rendered.size(), static_cast<size_t>(c.frames)) << c.boxes[b].text;
        size_t i = 0;
        int differences = 0;
        for (size_t t = 0; t < rendered.size(); ++t) {
            if (!on[t]) continue;
            const float expected = static_cast<float>(rendered[t]);
            if (std::memcmp(&expected, &recorded[i], 4) != 0 && ++differences <= 5)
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
      {3072, 0, "set 3 0"}}},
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
};

INSTANTIATE_TEST_SUITE_P(Cases, PdAgainstRenderer, ::testing::ValuesIn(pd_cases), case_name<PdCase>);

// ---- What Pd's console says ---------------------------------------------------------

struct ConsoleCase {
    const char *name;
    std::vector<std::string> boxes;
    std::vector<std::string> messages; // to the first box, at load
    std::vector<std::string> expected; // each the text of one console line that says "error"
    size_t failing_size = 0;           // bytes of the one allocation that fails, if any
};

class PdConsole : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(PdConsole, SaysWhatWentWrongAndRunsOn)
{
    const ConsoleCase &c = GetParam();
    const fs::path dir = case_dir(std::string("console_") + c.name);
    Canvas p;
    std::vector<int> boxes;
    for (const std::string &text : c.boxes) boxes.push_back(p.obj(text));
    const int receive = p.obj("r lp0");
    p.connect(receive, 0, boxes.front(), 0);
    const int start = p.obj("loadbang");
    std::string text;
    for (const std::string &m : c.messages) text += " \\; lp0 " + escaped(m);
    const int send = p.msg(text.substr(text.empty() ? 0 : 1) + " \\; pd dsp 1 \\; pd quit");
    p.connect(start, 0, send, 0);
    spit(dir / "case.pd", "#N canvas 0 0 800 600 12;\n" + p.text());
    ASSERT_EQ(run_pd(dir, "case.pd", c.failing_size), 0) << slurp(dir / "console.txt");

    std::vector<std::string> failures;
    for (const std::string &line : console_lines(dir))
        if (is_failure(line)) failures.push_back(line);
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
     {"mcs.lanepick~: Pd has no multichannel signals", "couldn't create"}},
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
    // The pointers to Pd's 778 input vectors, then 778 connection counts:
    // enough inlets to give the block a size that Pd itself does not ask for.
    {"NoMemoryForDspBuffersIsReported",
     {"lanepick~ 777"},
     {"int 2"},
     {"lanepick~: out of memory for DSP"},
     778 * (8 + 2)},
};

INSTANTIATE_TEST_SUITE_P(Cases, PdConsole, ::testing::ValuesIn(console_cases), case_name<ConsoleCase>);

// The package's help patch, found on Pd's path and opened from a patch that
// uses it, with DSP on for a second.
TEST(PdHelpPatch, OpensAndRunsWithoutErrors)
{
    const fs::path dir = case_dir("help_patch");
    Canvas p;
    p.obj("lanepick~-help");
    const int start = p.obj("loadbang");
    const int on = p.msg("\\; pd dsp 1");
    const int wait = p.obj("delay 1000");
    const int quit = p.msg("\\; pd quit");
    p.connect(start, 0, on, 0);
    p.connect(start, 0, wait, 0);
    p.connect(wait, 0, quit, 0);
    spit(dir / "case.pd", "#N canvas 0 0 800 600 12;\n" + p.text());
    ASSERT_EQ(run_pd(dir, "case.pd"), 0) << slurp(dir / "console.txt");
    for (const std::string &line : console_lines(dir)) EXPECT_FALSE(is_failure(line)) << line;
}

} // namespace
