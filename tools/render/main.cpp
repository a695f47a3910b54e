// lanepick-render: plays a score through the lanepick~ module on the
// stand-in host and writes the output as audio, with an optional plot of the
// output and of the gain of the inputs that carry gain.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "standin/standin.h"
#include "tools/render/box_messages.h"
#include "tools/render/errors.h"
#include "tools/render/events.h"
#include "tools/render/gains.h"
#include "tools/render/options.h"
#include "tools/render/output.h"
#include "tools/render/platform.h"
#include "tools/render/plot.h"
#include "tools/render/progress.h"
#include "tools/render/render.h"
#include "tools/render/score.h"
#include "tools/render/targets.h"

namespace {

using namespace render;

// The sample format --format names, or the kind's own when it names none.
SampleFormat format_of(const std::string &name, const std::string &kind)
{
    if (name.empty()) return default_format(kind);
    if (name == "f64") return SampleFormat::f64;
    if (name == "s24") return SampleFormat::s24;
    if (name == "s16") return SampleFormat::s16;
    return SampleFormat::f32;
}

// What one command renders and where.
struct Job {
    const CommandLine &line;
    const Targets &targets;
    const Score &score;
    std::pair<int64_t, int64_t> window; // the frames the plot draws
    SampleFormat format;                // of the output's samples
};

// What the writer saw, for the lines after writing.
struct Written {
    std::string summary;   // the peak and what was clipped
    std::string nonfinite; // the warning of samples that are not finite, or empty
};

// The plot's picture of the render, the gains measured by playing the score again.
PlotData picture_of(const Job &job, const ColumnGatherer &waveform, const ColumnGatherer &control, int inputs,
                    const std::vector<int> &named, Progress &progress)
{
    const Score &score = job.score;
    PlotData picture;
    picture.title = job.line.score.empty() ? "lanepick-render demo" : to_path(job.line.score).filename().string();
    picture.title = drawable_text(picture.title + ": " + score.box_text);
    picture.rate = score.rate;
    picture.from = job.window.first;
    picture.to = job.window.second;
    picture.output = waveform.columns();
    picture.peak = waveform.peak();
    picture.marks = event_borders(score);
    if (score.control.signal && control.any()) {
        picture.control = true;
        picture.control_columns = control.columns();
        picture.control_low = control.low();
        picture.control_high = control.high();
    }
    GainRequest request;
    request.inputs = inputs;
    request.window = job.window;
    request.lenient = job.line.lenient;
    request.progress = [&](int n) { return progress.reporter("measuring gains (render " + std::to_string(n) + ")"); };
    request.named = named;
    picture.gains = measure_gains(score, request, &picture.note);
    return picture;
}

// A log cut short is a failure of the command: its outputs stay as they were.
void check_event_log()
{
    if (std::string error = standard_output_error(); !error.empty())
        throw std::runtime_error("cannot write the event log to standard output: " + error);
}

// A command that printed on standard output succeeds only if all of it got out.
int printed(int status)
{
    if (std::string error = standard_output_error(); !error.empty())
        return fail("cannot write standard output: " + error);
    return status;
}

// Renders the score into the outputs and puts them in place, all or none.
// Throws ScoreError or std::runtime_error.
Written render_outputs(const Job &job, OutputSet &outputs, Progress &progress)
{
    const Score &score = job.score;
    const Targets &targets = job.targets;
    const bool plotted = !targets.plot.empty();
    const SampleFormat format = job.format;
    std::unique_ptr<SampleWriter> writer;
    const auto open = [&] {
        if (writer) return;
        writer = targets.to_standard_output() ? open_standard_output(targets.kind, score.rate, format, score.length)
                                              : open_samples(outputs.add(targets.out), targets.out, targets.kind,
                                                             score.rate, format, score.length);
    };
    if (!targets.to_standard_output()) open();
    std::vector<int> named; // the inputs --plot-inputs names
    ColumnGatherer waveform(job.window.first, job.window.second), control(job.window.first, job.window.second);
    RenderOptions options;
    // Audio on standard output leaves the log to standard error.
    options.log = job.line.quiet ? nullptr : targets.to_standard_output() ? stderr : stdout;
    options.lenient = job.line.lenient;
    options.warn = [&](const std::string &w) {
        progress.clear();
        std::fprintf(stderr, "%s\n", w.c_str());
    };
    options.progress = progress.reporter("rendering");
    // Standard output gets nothing before every check has passed.
    options.checked = [&](const Rendering &r) {
        std::string problem = named_inputs(job.line.plot_inputs, r.inputs, &named);
        if (!problem.empty()) throw std::runtime_error("--plot-inputs: " + problem);
        open();
    };
    options.sink = [&](const double *samples, int count) {
        writer->write(samples, static_cast<size_t>(count));
        if (plotted) waveform.add(samples, static_cast<size_t>(count));
    };
    if (plotted && score.control.signal)
        options.control_sink = [&](const double *samples, int count) {
            control.add(samples, static_cast<size_t>(count));
        };
    Rendering main = render_score(score, options);
    if (options.log == stdout) check_event_log();
    if (options.log != nullptr) std::fflush(options.log);
    writer->close();
    if (plotted) {
        PlotData picture = picture_of(job, waveform, control, main.inputs, named, progress);
        progress.clear();
        write_plot(outputs.add(targets.plot), picture, targets.plot);
    }
    progress.clear();
    outputs.commit();
    return {writer->summary(score.rate), writer->nonfinite_warning(score.rate)};
}

Score read(const CommandLine &line)
{
    ReadOptions reading;
    reading.resample = !line.no_resample;
    if (line.score.empty()) return demo_score();
    if (line.score == "-") return read_standard_input(reading);
    return read_score(line.score, reading);
}

int run(int argc, char **argv)
{
    binary_stdout();
    CommandLine line;
    if (std::optional<int> status = read_command_line(argc, argv, &line)) return printed(*status);

    const bool defaulted = line.module.empty();
    if (defaulted) line.module = default_module_file(argv[0]);
    std::string error;
    if (line.messages) {
        if (!standin::load_module(line.module, &error)) return fail(module_problem(line.module, error, defaulted));
        return printed(list_messages());
    }
    Targets targets;
    if (std::string problem = choose_targets(line, &targets); !problem.empty()) return fail(problem);
    if (!standin::load_module(line.module, &error)) return fail(module_problem(line.module, error, defaulted));

    Score score;
    try {
        score = read(line);
    } catch (const ScoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const SampleFormat format = format_of(line.format, targets.kind);
    const std::string output_name = targets.to_standard_output() ? "standard output" : "the output " + targets.out;
    if (std::string problem = sound_file_problem(targets.kind, score.rate, format, score.length, output_name);
        !problem.empty())
        return fail(problem);
    std::pair<int64_t, int64_t> window{0, score.length};
    if (line.plot_window) {
        std::string problem = window_frames(*line.plot_window, score.rate, score.length, &window);
        if (!problem.empty()) return fail("--plot-window: " + problem);
    }
    std::vector<std::string> read_files = score.files;
    if (!line.score.empty() && line.score != "-") read_files.push_back(line.score);
    if (std::string problem = check_targets(targets, read_files, line.force); !problem.empty()) return fail(problem);

    for (const std::string &w : score.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (line.score.empty() && !line.quiet)
        std::fprintf(stderr, "lanepick-render: playing the built-in demo; each line below is a frame and what the host "
                             "saw the box do then\n");

    // -q is silent on a terminal too.
    Progress progress(stderr_is_terminal() && !line.quiet);
    OutputSet outputs;
    Written written;
    try {
        written = render_outputs({line, targets, score, window, format}, outputs, progress);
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
    if (!line.quiet) {
        // Not every player reads RF64: say when a .wav is one.
        const std::string rf64 =
            targets.kind == ".wav" && large_wav(format, score.length) ? " (RF64: past 4 GiB, a WAV's limit)" : "";
        if (targets.to_standard_output())
            std::fprintf(stderr, "lanepick-render: wrote standard output%s\n", rf64.c_str());
        for (const std::string &target : outputs.targets())
            std::fprintf(stderr, "lanepick-render: wrote %s%s\n",
                         std::filesystem::absolute(to_path(target)).string().c_str(),
                         target == targets.out ? rf64.c_str() : "");
    }
    // A warning, so -q keeps it.
    if (!written.nonfinite.empty()) std::fprintf(stderr, "lanepick-render: %s\n", written.nonfinite.c_str());
    if (!line.quiet) std::fprintf(stderr, "lanepick-render: %s\n", written.summary.c_str());
    return 0;
}

int start(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        return fail("not enough memory");
    } catch (const std::exception &e) {
        return fail(e.what());
    } catch (...) {
        return fail("stopped by an unexpected error");
    }
}

} // namespace

#ifdef _WIN32
// The command line as Windows keeps it, so that a name in any script comes
// through whole; the program goes on in UTF-8.
int wmain(int argc, wchar_t **wide_argv)
{
    std::vector<std::string> words = utf8_arguments(argc, wide_argv);
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return start(argc, argv.data());
}
#else
int main(int argc, char **argv)
{
    return start(argc, argv);
}
#endif
