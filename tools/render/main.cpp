// lanepick-render: plays a score through the lanepick~ module on the
// stand-in host and writes the output as audio, with an optional plot of the
// output and of every input's gain.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "standin/standin.h"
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

int run(int argc, char **argv)
{
    binary_stdout();
    CLI::App app{"Plays a score through a lanepick~ box on the stand-in host and writes the output.\n"
                 "Without SCORE it plays a built-in demo into lanepick-demo.wav and lanepick-demo.png.",
                 "lanepick-render"};
    std::string score_path, out, format_name, plot, module;
    // On Windows too, an argument starting with "/" is a path, not an option.
    app.allow_windows_style_options(false);
    app.add_option("SCORE", score_path, "the score to play (see docs/score-format.md)");
    app.add_option("-o,--output", out, "the output: .wav, .txt (one %.17g sample a line) or .f64 (little-endian doubles)");
    app.add_option("--format", format_name, "sample format of a .wav output (default f32)")
        ->check(CLI::IsMember({"f64", "f32", "s24", "s16"}));
    app.add_option("--plot", plot, "draw the output and every input's gain into this PNG");
    app.add_option("--module", module, "the module file (default: the one beside this program)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }

    const bool demo = score_path.empty();
    if (demo) {
        if (out.empty()) out = can_write_wav() ? "lanepick-demo.wav" : "lanepick-demo.txt";
        if (plot.empty() && can_plot()) plot = "lanepick-demo.png";
    } else if (out.empty()) {
        out = std::filesystem::path(score_path).stem().string() + (can_write_wav() ? ".wav" : ".txt");
    }
    const std::string kind = output_kind(out);
    if (kind.empty()) return fail("the output " + out + " must end in .wav, .txt or .f64");
    if (!format_name.empty() && kind != ".wav") return fail("--format is for .wav outputs; " + out + " is " + kind);
    if (kind == ".wav" && !can_write_wav())
        return fail("this build writes no .wav (it was built without libsndfile); use .txt or .f64");
    if (!plot.empty() && !can_plot()) return fail("this build draws no plots (it was built without cairo)");

    for (const auto &[path, what] : {std::pair{out, "the output " + out}, std::pair{plot, "the plot " + plot}}) {
        if (path.empty()) continue;
        std::string problem = output_path_problem(path, what);
        if (!problem.empty()) return fail(problem);
    }

    if (module.empty()) module = (std::filesystem::path(program_folder(argv[0])) / module_file_name()).string();
    std::string error;
    if (!standin::load_module(module, &error)) return fail("cannot load the module " + module + ": " + error);

    Score score;
    try {
        score = demo ? demo_score() : read_score(score_path);
    } catch (const ScoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (kind == ".wav" && score.rate > 2147483647.0) return fail("a .wav output needs a sample rate below 2^31 Hz");

    Progress progress(stderr_is_terminal());
    OutputSet outputs;
    try {
        std::unique_ptr<SampleWriter> writer = open_samples(outputs.add(out), kind, score.rate, format_of(format_name));
        ColumnGatherer waveform(score.length);
        RenderOptions options;
        options.log = stdout;
        options.progress = progress.reporter("rendering");
        options.sink = [&](const double *samples, int count) {
            writer->write(samples, static_cast<size_t>(count));
            if (!plot.empty()) waveform.add(samples, static_cast<size_t>(count));
        };
        Rendering main = render_score(score, options);
        std::fflush(stdout);
        writer->close();
        if (!plot.empty()) {
            PlotData picture;
            picture.title = demo ? "lanepick-render demo" : std::filesystem::path(score_path).filename().string();
            picture.title += ": " + score.box_text;
            picture.rate = score.rate;
            picture.length = score.length;
            picture.inputs = main.inputs;
            picture.output = waveform.columns();
            picture.peak = waveform.peak();
            // The mix is linear in the inputs: with input k alone at 1.0,
            // the output is input k's gain.
            for (int k = 1; k <= std::min(main.inputs, max_gain_lanes); ++k) {
                ColumnGatherer gain(score.length);
                RenderOptions solo;
                solo.solo = k;
                solo.progress = progress.reporter("measuring the gain of input " + std::to_string(k));
                solo.sink = [&](const double *samples, int count) { gain.add(samples, static_cast<size_t>(count)); };
                render_score(score, solo);
                picture.gains.push_back(gain.columns());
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
