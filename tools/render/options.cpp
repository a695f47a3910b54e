// The options and their checks, as CLI11 validators where a check needs
// nothing but the option's own text.
#include "tools/render/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "tools/render/hints.h"
#include "tools/render/output.h"
#include "tools/render/plot.h"
#include "tools/render/signals.h"

namespace render {

namespace {

// A time of --plot-window in seconds: with "s", "ms" or no unit.
std::optional<double> window_seconds(std::string text)
{
    double scale = 1.0;
    // "ms" is tested first because it ends with "s" too; the other way round, "500ms" would lose
    // only its "s" and leave "500m" to be read as a number. As it is, 500 times 0.001 gives 0.5
    // seconds.
    if (text.ends_with("ms")) {
        scale = 0.001;
        text.resize(text.size() - 2);
    } else if (text.ends_with("s")) {
        text.resize(text.size() - 1);
    }
    std::optional<double> v = parse_number(text);
    // Infinities and NaN are refused here, so the comparisons and the frame arithmetic in
    // window_frames start from finite, non-negative seconds.
    if (!v || !std::isfinite(*v) || *v < 0.0) return std::nullopt;
    return *v * scale;
}

// Splits text at its first dash and reads both sides with window_seconds. The result is "" on
// success or the message to show, and *window is set only on success.
std::string read_window(const std::string &text, std::optional<PlotWindow> *window)
{
    const size_t dash = text.find('-');
    const std::string expected = "expected START-END, such as 10s-20s or 500ms-2s, found \"" + text + "\"";
    if (dash == std::string::npos) return expected;
    PlotWindow w;
    w.text = text;
    std::optional<double> from = window_seconds(text.substr(0, dash));
    if (!from) return expected;
    w.from = *from;
    // Nothing after the dash leaves w.to unset, which window_frames takes as the end of the
    // render: "3s-" runs from 3 seconds to the last frame.
    if (dash + 1 < text.size()) {
        w.to = window_seconds(text.substr(dash + 1));
        if (!w.to) return expected;
        if (!(*w.to > w.from)) return "the end of \"" + text + "\" is not after its start";
    }
    *window = w;
    return "";
}

// Reads a comma-separated list into *ranges and returns "" or the message for the first item
// refused. How many inputs the box has is not known yet, so the upper bound is left to
// named_inputs.
std::string read_input_ranges(const std::string &text, std::vector<InputRange> *ranges)
{
    std::string item;
    std::istringstream in(text);
    ranges->clear();
    while (std::getline(in, item, ',')) {
        // The search starts at the second character so that a leading minus stays with its number:
        // "-3" is read as one value and refused for being below 1, not split into an empty start
        // and 3.
        const size_t dash = item.find('-', 1);
        std::optional<double> low = parse_number(item.substr(0, dash));
        std::optional<double> high = dash == std::string::npos ? low : parse_number(item.substr(dash + 1));
        // The finite test is needed beside the floor test, because an infinity equals its own
        // floor.
        const auto whole = [](std::optional<double> v) { return v && std::isfinite(*v) && *v == std::floor(*v); };
        if (!whole(low) || !whole(high) || *low < 1 || *high < *low)
            return "expected input numbers and ranges such as 17-32 or 1,3,5-8, found \"" + item + "\"";
        // The text kept is that of the upper end, which named_inputs quotes when it is past the
        // box's inputs: "5-8" is stored as "8", 5 and 8, and a single "3" as "3", 3 and 3. The
        // bounds stay doubles, so a huge number is kept without overflowing an int.
        ranges->push_back({item.substr(dash == std::string::npos ? 0 : dash + 1), *low, *high});
    }
    // Reached with no ranges when text is empty, since getline then yields no item.
    // read_command_line relies on this: an empty plot_inputs there means that the option was not
    // given.
    if (ranges->empty()) return "expected at least one input";
    return "";
}

std::string lower(std::string text)
{
    // The cast to unsigned char matters for bytes of UTF-8 names: std::tolower is undefined for a
    // negative value other than EOF.
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The long options of app, for hints.
std::vector<std::string> long_options(const CLI::App &app)
{
    std::vector<std::string> names;
    for (const CLI::Option *option : app.get_options())
        for (const std::string &name : option->get_lnames()) names.push_back("--" + name);
    names.push_back("--help");
    return names;
}

// CLI11's message for words it did not expect, with a hint for each
// misspelt long option.
std::string unexpected(const CLI::App &app, const CLI::ParseError &e)
{
    std::string message = e.what();
    for (const std::string &word : app.remaining()) {
        if (!word.starts_with("--")) continue;
        // Only the part before "=" is compared, so a value does not count as edits: "--plt=a.png"
        // is looked up as "--plt", one edit from "--plot".
        message += did_you_mean(word.substr(0, word.find('=')), long_options(app));
    }
    return message;
}

// Where the help points: the files of the Windows package there, of an
// installed tree elsewhere.
#ifdef _WIN32
constexpr const char *score_help = "the score to play (see docs\\score-format.html in the package); - reads "
                                   "standard input";
constexpr const char *module_help = "the module file (default: lanepick~.qpl64 beside this program, else the one in "
                                    "the folder above, where the package keeps it)";
#else
constexpr const char *score_help = "the score to play (see docs/score-format.md); - reads standard input";
constexpr const char *module_help = "the module file (default: the one beside this program, else the installed one, "
                                    "else the one in the folder above)";
#endif

std::string demo_help()
{
    return "Without SCORE it plays a built-in demo into lanepick-demo" +
           std::string(can_write_wav() ? ".wav" : ".txt") + (can_plot() ? " and lanepick-demo.png." : ".");
}

// The words after the program's name, last first, as CLI11 takes them. On
// Windows "/?" asks for the help.
std::vector<std::string> reversed_words(int argc, char **argv)
{
    // Stopping before index 0 leaves out the program's own name, which the parser would otherwise
    // take for SCORE.
    std::vector<std::string> words;
    for (int i = argc - 1; i > 0; --i) words.emplace_back(argv[i]);
#ifdef _WIN32
    std::replace(words.begin(), words.end(), std::string("/?"), std::string("--help"));
#endif
    return words;
}

// CLI11's text for --help or --version, written through stdio, whose
// errors the caller checks when it flushes standard output.
int printed_exit(const CLI::App &app, const CLI::Error &e)
{
    std::ostringstream text;
    // The status is CLI11's own for this exception, which is 0 for help and version; only the text
    // is diverted from its usual stream.
    const int status = app.exit(e, text, std::cerr);
    std::fputs(text.str().c_str(), stdout);
    return status;
}

} // namespace

// The status is always 1, so a caller can report and leave in one statement: return fail(...).
int fail(const std::string &message)
{
    std::fprintf(stderr, "lanepick-render: %s\n", message.c_str());
    return 1;
}

// Fills *line and returns nothing when the program should go on; a value is the exit status to end
// with, after help, version or an error already printed. Options not given leave their fields in
// *line as they were.
std::optional<int> read_command_line(int argc, char **argv, CommandLine *line)
{
    CLI::App app{"Plays a score through a lanepick~ box on the stand-in host and writes the output.\n" + demo_help(),
                 "lanepick-render"};
    // On Windows too, an argument starting with "/" is a path, not an option.
    app.allow_windows_style_options(false);
    app.add_option("SCORE", line->score, score_help);
    app.add_option("-o,--output", line->out,
                   "the output: .wav, .aiff, .flac, .txt (one %.17g sample a line), .f64 (little-endian doubles), "
                   "or - for standard output")
        ->check(CLI::Validator(
            [](std::string &out) -> std::string {
                if (out == "-" || !output_kind(out).empty()) return "";
                return "the output " + out +
                       " must end in .wav, .aiff, .flac, .txt or .f64, or be - for standard output";
            },
            "OUT"));
    app.add_option("--type", line->type, "the kind of a -o - output (default wav)")
        ->check(CLI::IsMember({"wav", "txt", "f64"}));
    app.add_option("--format", line->format,
                   "sample format of a .wav, .aiff or .flac output (default f32; s24 for .flac, which holds no floats)")
        ->check(CLI::IsMember({"f64", "f32", "s24", "s16"}));
    app.add_option("--plot", line->plot,
                   "draw the output and the gain of the inputs that carry gain (at most " +
                       std::to_string(max_gain_lanes) + ") into this PNG")
        ->check(CLI::Validator(
            [](std::string &plot) -> std::string {
                // lower works on a copy, so "Gains.PNG" is accepted and line->plot keeps the name
                // as typed.
                if (lower(plot).ends_with(".png")) return "";
                return "the plot " + plot + " must end in .png";
            },
            "PNG"));
    // These only give the two options a string to bind to; the parsed results go straight into
    // *line from the validators. They must outlive app.parse, which writes to them.
    std::string inputs_text, window_text; // read by the validators
    app.add_option("--plot-inputs", inputs_text,
                   "the inputs whose gain the plot draws, such as 17-32 or 1,3,5-8 (at most " +
                       std::to_string(max_named_lanes) + "; default: those that ever carry gain)")
        ->check(
            CLI::Validator([line](std::string &text) { return read_input_ranges(text, &line->plot_inputs); }, "LIST"));
    app.add_option("--plot-window", window_text, "the stretch of time the plot draws, such as 10s-20s, 500ms-2s or 3s-")
        ->check(
            CLI::Validator([line](std::string &text) { return read_window(text, &line->plot_window); }, "START-END"));
    app.add_option("--module", line->module, module_help);
    app.add_flag("--force", line->force,
                 "replace a file at the default output name that lanepick-render did not write");
    app.add_flag("--lenient", line->lenient, "render what the host's console reports as it would, with warnings");
    app.add_flag("--no-resample", line->no_resample,
                 "refuse input files at another sample rate instead of converting them");
    app.add_flag(
        "-q,--quiet", line->quiet,
        "print nothing on success: no event log, no \"wrote\" or \"peak\" lines, and no progress line; warnings and "
        "errors still go to standard error");
    app.add_flag("--messages", line->messages, "list the messages the box takes, and stop");
    app.set_version_flag("--version", "lanepick-render " LANEPICK_VERSION);
    // The order of the handlers matters: the first three types derive from CLI::ParseError, so the
    // last would swallow help and version requests as failures if it came first. A message
    // returned by a validator arrives in that last one.
    try {
        app.parse(reversed_words(argc, argv));
    } catch (const CLI::CallForHelp &e) {
        return printed_exit(app, e);
    } catch (const CLI::CallForVersion &e) {
        return printed_exit(app, e);
    } catch (const CLI::ExtrasError &e) {
        return fail(unexpected(app, e) + " (see lanepick-render --help)");
    } catch (const CLI::ParseError &e) {
        return fail(std::string(e.what()) + " (see lanepick-render --help)");
    }
    // Checks that involve two options wait until parsing is over, because the options may come in
    // any order. When both plot options were given without --plot, the message names
    // --plot-inputs.
    if ((!line->plot_inputs.empty() || line->plot_window) && line->plot.empty())
        return fail(std::string(line->plot_inputs.empty() ? "--plot-window" : "--plot-inputs") + " needs --plot");
    if (!line->type.empty() && line->out != "-")
        return fail("--type is for -o -; the ending of a file's name says its kind");
    return std::nullopt;
}

// Turns seconds into frames, the second being one past the last frame drawn. At a rate of 48000
// and a length of 72000, 0.5s-2s gives 24000 and 96000, the latter cut to 72000. *frames is set
// only on success.
std::string window_frames(const PlotWindow &window, double rate, int64_t length, std::pair<int64_t, int64_t> *frames)
{
    // Compared as doubles, so that no time past the render becomes a frame.
    const double end = static_cast<double>(length);
    const double from = std::round(window.from * rate);
    const double to = window.to ? std::min(end, std::round(*window.to * rate)) : end;
    if (from >= end) return "\"" + window.text + "\" starts at or after the end of the render";
    // Needed although read_window compared the two times, since rounding can bring them together:
    // at a rate of 48000, 0.001ms and 0.002ms both become frame 0.
    if (!(to > from)) return "the end of \"" + window.text + "\" is not after its start";
    *frames = {static_cast<int64_t>(from), static_cast<int64_t>(to)};
    return "";
}

// Expands the ranges into single input numbers, appended to *list in the order typed, with repeats
// kept: 1-3,2 gives 1, 2, 3, 2. Without ranges the list is left as it is. After an error it may be
// partly filled.
std::string named_inputs(const std::vector<InputRange> &ranges, int inputs, std::vector<int> *list)
{
    for (const InputRange &range : ranges) {
        // Compared as doubles before the casts below; once high is within inputs, and low lies
        // between 1 and high, both fit an int.
        if (range.high > inputs)
            return "input " + range.text + " is past the box's " + std::to_string(inputs) + " input(s)";
        for (int k = static_cast<int>(range.low); k <= static_cast<int>(range.high); ++k) list->push_back(k);
        // Tested after each range, so repeats count towards the limit, and the list outgrows it by
        // no more than one range, itself bounded by the box's inputs.
        if (list->size() > static_cast<size_t>(max_named_lanes))
            return "at most " + std::to_string(max_named_lanes) + " inputs are drawn";
    }
    return "";
}

} // namespace render
