/*
 * Settles where a render's output and plot go, and turns down choices that would overwrite
 * something still needed; a refusal comes back as a sentence for the user, success as an empty
 * string. choose_targets runs first and fills a Targets from the command line; check_targets then
 * takes that struct together with the files the score reads. Both compare paths through same_file
 * rather than as text, so a link to an existing file is recognised.
 */
#include "tools/render/targets.h"

#include <filesystem>
#include <system_error>
#include <tuple>

#include "tools/render/hints.h"
#include "tools/render/output.h"
#include "tools/render/platform.h"
#include "tools/render/plot.h"

namespace render {

namespace {

// Only the stem of the score's path is kept, so "songs/tune.txt" gives "tune.wav" in the current
// folder, not beside the score. A build that cannot write .wav falls back to ".txt".
std::string default_output(const CommandLine &line)
{
    const char *ending = can_write_wav() ? ".wav" : ".txt";
    if (line.score.empty()) return std::string("lanepick-demo") + ending;
    return to_path(line.score).stem().string() + ending;
}

// The kinds this build writes, for a message: ".wav, .aiff, .txt or .f64".
std::string writable_kinds()
{
    std::vector<std::string> kinds;
    for (const char *kind : {".wav", ".aiff", ".flac", ".txt", ".f64"})
        if (can_write(kind)) kinds.push_back(kind);
    return one_of(kinds);
}
#ifdef _WIN32
// Windows opens a device for such a name in any folder and with any ending:
// refused by the name given, before anything is written.
std::string device_problem(const Targets &targets)
{
    for (const auto &[path, what, option] :
         {std::tuple{targets.out, "the output", "-o"}, std::tuple{targets.plot, "the plot", "--plot"}}) {
        // "-" means standard output for -o alone; a plot path is always tested as a name. The
        // std::string makes this a comparison of text, not of two pointers.
        if (path.empty() || (option == std::string("-o") && targets.to_standard_output())) continue;
        if (const std::string device = device_name(path); !device.empty())
            return std::string(what) + " " + path + " names the device " + device +
                   ", not a file, on Windows; name another with " + option;
    }
    return "";
}
#endif

} // namespace

bool same_file(const std::string &a, const std::string &b)
{
    std::error_code error;
    const std::filesystem::path p = to_path(a), q = to_path(b);
    // equivalent can only judge files that exist, and follows links to do so. An output not yet
    // made is compared by its resolved path instead.
    if (std::filesystem::exists(p, error) && std::filesystem::exists(q, error))
        return std::filesystem::equivalent(p, q, error);
    return std::filesystem::weakly_canonical(p, error) == std::filesystem::weakly_canonical(q, error);
}

// Stops at the first problem, which may leave targets half filled: use it only after an empty
// return. The steps build on each other, since kind needs the final out and the format checks need
// kind.
std::string choose_targets(const CommandLine &line, Targets *targets)
{
    const bool demo = line.score.empty();
    targets->out = line.out;
    targets->plot = line.plot;
    if (targets->out.empty()) {
        // Without this refusal, the stem of "-" would name the output "-.wav".
        if (line.score == "-")
            return "a score from standard input has no name to give the output; name it with -o (- for standard "
                   "output)";
        targets->out = default_output(line);
        // Read later by check_targets, which guards an existing file only when the user did not
        // pick its name.
        targets->default_output = true;
    }
    // The demo's plot goes beside its output, under the same name.
    if (demo && targets->plot.empty() && can_plot())
        targets->plot = targets->to_standard_output() ? "lanepick-demo.png"
                                                      : to_path(targets->out).replace_extension(".png").string();
    // Standard output has no ending to go by, so the type decides: "txt" gives ".txt", none gives
    // ".wav". The dot lets both branches share the comparisons below.
    targets->kind = targets->to_standard_output() ? "." + (line.type.empty() ? std::string("wav") : line.type)
                                                  : output_kind(targets->out);
#ifdef _WIN32
    if (std::string problem = device_problem(*targets); !problem.empty()) return problem;
#endif
    const std::string named = targets->to_standard_output() ? "standard output" : targets->out;
    if (!line.format.empty() && !is_sound_file(targets->kind))
        return "--format is for .wav, .aiff and .flac outputs; " + named + " is " + targets->kind;
    if (targets->kind == ".flac" && (line.format == "f32" || line.format == "f64"))
        return "a .flac holds no floats: give --format s24 (its default) or s16 for " + named;
    if (is_sound_file(targets->kind) && !can_write(targets->kind))
        return "this build writes no " + targets->kind +
               (!can_write_wav()           ? " (it was built without libsndfile)"
                : targets->kind == ".flac" ? " (its libsndfile has no FLAC)"
                                           : " (its libsndfile has no AIFF)") +
               "; use " + writable_kinds();
    if (!targets->plot.empty() && !can_plot()) return "this build draws no plots (it was built without cairo)";
    // The two names can differ and still lead to one file, where one result would overwrite the
    // other.
    if (!targets->to_standard_output() && !targets->plot.empty() && same_file(targets->out, targets->plot))
        return "the output " + targets->out + " and the plot " + targets->plot +
               " are one file; name another with --plot";
    // What goes to standard output, the audio or the log, must not be replaced by an output.
    if (targets->to_standard_output() || !line.quiet) {
        if (!targets->plot.empty() && standard_output_is(targets->plot))
            return "standard output and the plot " + targets->plot + " are one file; name another with --plot";
        if (!targets->to_standard_output() && standard_output_is(targets->out))
            return "standard output (the event log) and the output " + targets->out +
                   " are one file; send the log elsewhere, or give -q";
    }
    if (!targets->to_standard_output()) {
        std::string problem = output_path_problem(targets->out, "the output " + targets->out);
        if (!problem.empty()) return problem;
    }
    if (!targets->plot.empty()) return output_path_problem(targets->plot, "the plot " + targets->plot);
    return "";
}

// force lifts only the default name rule at the end; a file the score reads is refused regardless.
std::string check_targets(const Targets &targets, const std::vector<std::string> &read, bool force)
{
    // Never write over what the score reads.
    for (const auto &[path, what, option] :
         {std::tuple{targets.out, "the output", "-o"}, std::tuple{targets.plot, "the plot", "--plot"}}) {
        if (path.empty() || (option == std::string("-o") && targets.to_standard_output())) continue;
        // The input is repeated in the message only when it is spelled differently from the
        // target.
        for (const std::string &input : read)
            if (same_file(path, input))
                return std::string(what) + " " + path + " is a file the score reads" +
                       (input == path ? "" : " (" + input + ")") + "; name another with " + option;
    }
    std::error_code error;
    // Rendering the same score twice therefore needs no force: the earlier result is recognised as
    // the renderer's own.
    if (targets.default_output && !force && std::filesystem::exists(to_path(targets.out), error) &&
        !written_by_renderer(targets.out))
        return targets.out + " is there and was not written by lanepick-render; name the output with -o, or give "
                             "--force to replace it";
    return "";
}

} // namespace render
