// lanepick-render: plays a score through the lanepick~ module on the
// stand-in host and writes the output as audio, with an optional plot of the
// output and of every input's gain.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "standin/standin.h"
#include "tools/render/events.h"
#include "tools/render/output.h"
#include "tools/render/platform.h"
#include "tools/render/plot.h"
#include "tools/render/render.h"
#include "tools/render/score.h"

namespace {

using namespace render;

// A progress line on the terminal for renders that take longer than a second.
class Progress {
public:
    explicit Progress(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {}
    ~Progress() { clear(); }

    std::function<void(int64_t, int64_t)> reporter(std::string what)
    {
        if (!shown_) return {};
        return [this, what](int64_t done, int64_t total) {
            auto now = std::chrono::steady_clock::now();
            if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
            last_ = now;
            int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
            std::fprintf(stderr, "\r%s: %3d%%   ", what.c_str(), percent);
            std::fflush(stderr);
            drawn_ = true;
        };
    }

    void clear()
    {
        if (!drawn_) return;
        std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_, last_{};
};

// One line on what a message or attribute of the box does.
std::string message_summary(const std::string &name)
{
    static const std::map<std::string, std::string> summaries = {
        {"int", "selects input N; 0 turns the output off"},
        {"float", "selects the input given by F truncated toward zero"},
        {"bang", "selects the next input, after the last input 1 again"},
        {"next", "the same as bang"},
        {"set", "set IN OUT GAIN: one connection entry, input IN + 1 counted from 0; no notification"},
        {"ramptime", "crossfade length in milliseconds; 0 switches at once"},
        {"ramp", "a second name for ramptime"},
        {"stepmode", "with a control signal, each change steps one input on (0 off, other values on)"},
        {"curve", "crossfade curve: 0 linear (below 0 too), 1 equal power (above 1 too)"},
        {"dsp64", "DSP setup, as score actions \"dsp on\", \"control on|off\" and \"channels N\" make it run"},
        {"assist", "\"assist inlet|outlet K\": the text of an inlet or outlet, on the log"},
        {"getconnections", "\"getconnections\": the connection dictionary, on the log"},
        {"setdictionary", "\"setdictionary JSON\": the routing from a connection dictionary"},
        {"refpagename", "\"refpagename\": the reference page's name, on the log"},
        {"inputchanged", "\"channels N\" (mcs.lanepick~): a new channel count on the multichannel inlet"},
    };
    auto found = summaries.find(name);
    return found == summaries.end() ? "" : found->second;
}

SampleFormat format_of(const std::string &name)
{
    if (name == "f64") return SampleFormat::f64;
    if (name == "s24") return SampleFormat::s24;
    if (name == "s16") return SampleFormat::s16;
    return SampleFormat::f32;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "lanepick-render: %s\n", message.c_str());
    return 1;
}

// A time of --plot-window in frames: seconds, with "s", "ms" or no unit.
std::optional<double> window_time(std::string text, double rate)
{
    double scale = rate;
    if (text.ends_with("ms")) {
        scale = rate / 1000.0;
        text.resize(text.size() - 2);
    } else if (text.ends_with("s")) {
        text.resize(text.size() - 1);
    }
    std::optional<double> v = parse_number(text);
    if (!v || !std::isfinite(*v) || *v < 0.0) return std::nullopt;
    return std::round(*v * scale);
}

std::string time_window(const std::string &text, double rate, int64_t length, std::pair<int64_t, int64_t> *window)
{
    const size_t dash = text.find('-');
    const std::string expected = "expected START-END, such as 10s-20s or 500ms-2s, found \"" + text + "\"";
    if (dash == std::string::npos) return expected;
    std::optional<double> from = window_time(text.substr(0, dash), rate);
    std::optional<double> to = dash + 1 == text.size() ? std::optional<double>(static_cast<double>(length))
                                                       : window_time(text.substr(dash + 1), rate);
    if (!from || !to) return expected;
    if (!(*to > *from)) return "the end of \"" + text + "\" is not after its start";
    if (*from >= static_cast<double>(length)) return "\"" + text + "\" starts at or after the end of the render";
    *window = {static_cast<int64_t>(*from), std::min(length, static_cast<int64_t>(*to))};
    return "";
}

// Input numbers of --plot-inputs: numbers and ranges separated by commas.
std::string input_list(const std::string &text, int inputs, std::vector<int> *list)
{
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
        const size_t dash = item.find('-', 1);
        std::optional<double> low = parse_number(item.substr(0, dash));
        std::optional<double> high = dash == std::string::npos ? low : parse_number(item.substr(dash + 1));
        if (!low || !high || *low != std::floor(*low) || *high != std::floor(*high) || *low < 1 || *high < *low)
            return "expected input numbers and ranges such as 17-32 or 1,3,5-8, found \"" + item + "\"";
        if (*high > inputs)
            return "input " + std::to_string(static_cast<int64_t>(*high)) + " is past the box's " +
                   std::to_string(inputs) + " input(s)";
        for (int k = static_cast<int>(*low); k <= static_cast<int>(*high); ++k) list->push_back(k);
        if (list->size() > static_cast<size_t>(max_named_lanes))
            return "at most " + std::to_string(max_named_lanes) + " inputs are drawn";
    }
    if (list->empty()) return "expected at least one input";
    return "";
}

// Whether two paths name the same file, however they are written.
bool same_file(const std::string &a, const std::string &b)
{
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error))
        return std::filesystem::equivalent(a, b, error);
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// What the box takes, from what its class registered with the host.
int list_messages()
{
    const char *classes[] = {"lanepick~"};
    for (const char *name : classes) {
        std::optional<standin::ClassDescription> c = standin::describe_class("box", name);
        if (!c) return fail(std::string("the module registers no class ") + name);
        std::printf("messages of %s and mcs.%s, as a score sends them with \"at TIME ...\":\n", name, name);
        for (const standin::MethodDescription &m : c->methods) {
            if (m.codes == std::vector<int>{QUOR_ARG_DIRECT}) continue;
            std::string form = m.name;
            for (int code : m.codes)
                form += code == QUOR_ARG_INT     ? " INT"
                        : code == QUOR_ARG_FLOAT ? " FLOAT"
                        : code == QUOR_ARG_LIST  ? " ARGS..."
                                                 : " ?";
            std::printf("  %-20s %s\n", form.c_str(), message_summary(m.name).c_str());
        }
        for (const standin::AttributeDescription &a : c->attributes)
            std::printf("  %-20s %s\n", (a.name + " VALUE").c_str(), message_summary(a.name).c_str());
        std::printf("calls the host makes itself, as score actions:\n");
        for (const standin::MethodDescription &m : c->methods)
            if (m.codes == std::vector<int>{QUOR_ARG_DIRECT})
                std::printf("  %-20s %s\n", m.name.c_str(), message_summary(m.name).c_str());
    }
    return 0;
}

int run(int argc, char **argv)
{
    binary_stdout();
    CLI::App app{"Plays a score through a lanepick~ box on the stand-in host and writes the output.\n"
                 "Without SCORE it plays a built-in demo into lanepick-demo.wav and lanepick-demo.png.",
                 "lanepick-render"};
    std::string score_path, out, format_name, plot, module;
    std::string plot_inputs, plot_window;
    bool force = false, lenient = false, quiet = false, messages = false, no_resample = false;
    // On Windows too, an argument starting with "/" is a path, not an option.
    app.allow_windows_style_options(false);
    app.add_option("SCORE", score_path, "the score to play (see docs/score-format.md)");
    app.add_option("-o,--output", out,
                   "the output: .wav, .txt (one %.17g sample a line) or .f64 (little-endian doubles)");
    app.add_option("--format", format_name, "sample format of a .wav output (default f32)")
        ->check(CLI::IsMember({"f64", "f32", "s24", "s16"}));
    app.add_option("--plot", plot, "draw the output and every input's gain into this PNG");
    app.add_option(
        "--plot-inputs", plot_inputs,
        "the inputs whose gain the plot draws, such as 17-32 or 1,3,5-8 (default: those that ever carry gain)");
    app.add_option("--plot-window", plot_window, "the stretch of time the plot draws, such as 10s-20s or 500ms-2s");
    app.add_option("--module", module,
                   "the module file (default: the one beside this program, else the installed one, else the one in "
                   "the folder above)");
    app.add_flag("--force", force, "replace a file at the default output name that lanepick-render did not write");
    app.add_flag("--lenient", lenient, "render what the host's console reports as it would, with warnings");
    app.add_flag("--no-resample", no_resample, "refuse input files at another sample rate instead of converting them");
    app.add_flag("-q,--quiet", quiet, "leave out the event log on standard output");
    app.add_flag("--messages", messages, "list the messages the box takes, and stop");
    app.set_version_flag("--version", "lanepick-render " LANEPICK_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        return fail(std::string(e.what()) + " (see lanepick-render --help)");
    }

    if (module.empty()) module = default_module_file(argv[0]);
    if (messages) {
        std::string error;
        if (!standin::load_module(module, &error)) return fail("cannot load the module " + module + ": " + error);
        return list_messages();
    }

    const bool demo = score_path.empty();
    bool default_output = false;
    if (demo) {
        default_output = out.empty();
        if (out.empty()) out = can_write_wav() ? "lanepick-demo.wav" : "lanepick-demo.txt";
        if (plot.empty() && can_plot()) plot = "lanepick-demo.png";
    } else if (out.empty()) {
        default_output = true;
        out = std::filesystem::path(score_path).stem().string() + (can_write_wav() ? ".wav" : ".txt");
    }
    const std::string kind = output_kind(out);
    if (kind.empty()) return fail("the output " + out + " must end in .wav, .txt or .f64");
    if (!format_name.empty() && kind != ".wav") return fail("--format is for .wav outputs; " + out + " is " + kind);
    if (kind == ".wav" && !can_write_wav())
        return fail("this build writes no .wav (it was built without libsndfile); use .txt or .f64");
    if (!plot.empty() && !can_plot()) return fail("this build draws no plots (it was built without cairo)");
    if ((!plot_inputs.empty() || !plot_window.empty()) && plot.empty())
        return fail(std::string(plot_inputs.empty() ? "--plot-window" : "--plot-inputs") + " needs --plot");

    for (const auto &[path, what] : {std::pair{out, "the output " + out}, std::pair{plot, "the plot " + plot}}) {
        if (path.empty()) continue;
        std::string problem = output_path_problem(path, what);
        if (!problem.empty()) return fail(problem);
    }

    std::string error;
    if (!standin::load_module(module, &error)) return fail("cannot load the module " + module + ": " + error);

    Score score;
    try {
        ReadOptions reading;
        reading.resample = !no_resample;
        score = demo ? demo_score() : read_score(score_path, reading);
    } catch (const ScoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (kind == ".wav" && score.rate > 2147483647.0) return fail("a .wav output needs a sample rate below 2^31 Hz");
    std::pair<int64_t, int64_t> window{0, score.length};
    if (!plot_window.empty()) {
        std::string problem = time_window(plot_window, score.rate, score.length, &window);
        if (!problem.empty()) return fail("--plot-window: " + problem);
    }

    // Never write over what the score reads.
    std::vector<std::string> read = score.files;
    if (!demo) read.push_back(score_path);
    for (const auto &[path, what] : {std::pair{out, "the output"}, std::pair{plot, "the plot"}}) {
        if (path.empty()) continue;
        for (const std::string &input : read)
            if (same_file(path, input))
                return fail(std::string(what) + " " + path + " is a file the score reads" +
                            (input == path ? "" : " (" + input + ")") + "; name another with " +
                            (path == out ? "-o" : "--plot"));
    }
    if (default_output && !force && std::filesystem::exists(out) && !written_by_renderer(out))
        return fail(out + " is there and was not written by lanepick-render; name the output with -o, or give --force "
                          "to replace it");

    for (const std::string &w : score.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (demo && !quiet)
        std::fprintf(stderr, "lanepick-render: playing the built-in demo; each line below is a frame and what the host "
                             "saw the box do then\n");

    Progress progress(stderr_is_terminal());
    OutputSet outputs;
    std::string summary, nonfinite;
    try {
        std::unique_ptr<SampleWriter> writer = open_samples(outputs.add(out), kind, score.rate, format_of(format_name));
        ColumnGatherer waveform(window.first, window.second), control(window.first, window.second);
        RenderOptions options;
        options.log = quiet ? nullptr : stdout;
        options.lenient = lenient;
        options.warn = [&](const std::string &w) {
            progress.clear();
            std::fprintf(stderr, "%s\n", w.c_str());
        };
        options.progress = progress.reporter("rendering");
        options.sink = [&](const double *samples, int count) {
            writer->write(samples, static_cast<size_t>(count));
            if (!plot.empty()) waveform.add(samples, static_cast<size_t>(count));
        };
        if (!plot.empty() && score.control.signal)
            options.control_sink = [&](const double *samples, int count) {
                control.add(samples, static_cast<size_t>(count));
            };
        Rendering main = render_score(score, options);
        std::fflush(stdout);
        writer->close();
        summary = writer->summary(score.rate);
        nonfinite = writer->nonfinite_warning(score.rate);
        if (!plot.empty()) {
            PlotData picture;
            picture.title = demo ? "lanepick-render demo" : std::filesystem::path(score_path).filename().string();
            picture.title += ": " + score.box_text;
            picture.rate = score.rate;
            picture.from = window.first;
            picture.to = window.second;
            picture.output = waveform.columns();
            picture.peak = waveform.peak();
            picture.marks = event_borders(score);
            if (score.control.signal && control.any()) {
                picture.control = true;
                picture.control_columns = control.columns();
                picture.control_low = control.low();
                picture.control_high = control.high();
            }
            // The mix is linear in the inputs and no gain is negative: with
            // the inputs of a set at 1.0 and the others at 0.0, the output is
            // the sum of their gains, above 0 wherever one of them carries gain.
            int renders = 0;
            auto measure = [&](int low, int high, ColumnGatherer &gain) {
                RenderOptions solo;
                solo.solo.assign(static_cast<size_t>(main.inputs) + 1, false);
                for (int k = low; k <= high; ++k) solo.solo[static_cast<size_t>(k)] = true;
                solo.lenient = lenient;
                solo.progress = progress.reporter("measuring gains (render " + std::to_string(++renders) + ")");
                solo.sink = [&](const double *samples, int count) { gain.add(samples, static_cast<size_t>(count)); };
                render_score(score, solo);
                return gain.peak() > 0.0;
            };
            if (!plot_inputs.empty()) {
                std::vector<int> named;
                std::string problem = input_list(plot_inputs, main.inputs, &named);
                if (!problem.empty()) throw std::runtime_error("--plot-inputs: " + problem);
                for (int k : named) {
                    ColumnGatherer gain(window.first, window.second);
                    measure(k, k, gain);
                    picture.gains.push_back({k, gain.columns()});
                }
            } else {
                // Halves of the inputs, searched in input order, down to the
                // single inputs that carry gain.
                bool more = false;
                std::function<void(int, int)> search = [&](int low, int high) {
                    if (static_cast<int>(picture.gains.size()) >= max_gain_lanes) {
                        ColumnGatherer rest(window.first, window.second);
                        more = more || measure(low, high, rest);
                        return;
                    }
                    ColumnGatherer gain(window.first, window.second);
                    if (!measure(low, high, gain)) return;
                    if (low == high) {
                        picture.gains.push_back({low, gain.columns()});
                        return;
                    }
                    const int middle = low + (high - low) / 2;
                    search(low, middle);
                    if (!more) search(middle + 1, high);
                };
                if (main.inputs > 0) search(1, main.inputs);
                if (more)
                    picture.note = "more inputs carry gain than the " + std::to_string(max_gain_lanes) +
                                   " drawn; name the ones to draw with --plot-inputs";
                else if (picture.gains.empty())
                    picture.note = "no input carries gain in the window drawn";
            }
            progress.clear();
            write_plot(outputs.add(plot), picture);
        }
        progress.clear();
        outputs.commit();
    } catch (const ScoreError &e) {
        progress.clear();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::bad_alloc &) {
        progress.clear();
        return fail("not enough memory to render this score");
    } catch (const std::exception &e) {
        progress.clear();
        return fail(e.what());
    }
    for (const std::string &target : outputs.targets())
        std::fprintf(stderr, "lanepick-render: wrote %s\n", std::filesystem::absolute(target).string().c_str());
    if (!nonfinite.empty()) std::fprintf(stderr, "lanepick-render: %s\n", nonfinite.c_str());
    std::fprintf(stderr, "lanepick-render: %s\n", summary.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        return fail(e.what());
    } catch (...) {
        return fail("stopped by an unexpected error");
    }
}
