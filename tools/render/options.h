// The command line of lanepick-render: what each option holds, checked as
// far as it can be without the score.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace render {

// --plot-window START-END, in seconds; no end: to the end of the render.
struct PlotWindow {
    std::string text; // as given, for messages
    double from = 0.0;
    std::optional<double> to;
};

// --plot-inputs: inclusive ranges of input numbers, from 1, in the order given.
struct InputRange {
    std::string text; // as given, for messages
    double low = 1.0, high = 1.0;
};

struct CommandLine {
    std::string score;  // empty for the demo; "-" for standard input
    std::string out;    // empty for the default name; "-" for standard output
    std::string type;   // the kind of a "-o -" output: "wav", "txt" or "f64"; empty for the default
    std::string format; // the sample format of a .wav, empty for the default
    std::string plot;
    std::optional<PlotWindow> plot_window;
    std::vector<InputRange> plot_inputs;
    std::string module;
    bool force = false, lenient = false, quiet = false, messages = false, no_resample = false;
};

// Reads the command line into line. Returns the exit status when the
// command ends here: after --help or --version, or with a mistake said on
// standard error.
std::optional<int> read_command_line(int argc, char **argv, CommandLine *line);

// The frames of the plot window in a render of length frames at rate, within
// the render; or the problem, said as after "--plot-window: ".
std::string window_frames(const PlotWindow &window, double rate, int64_t length, std::pair<int64_t, int64_t> *frames);

// The inputs named by --plot-inputs, in order, for a box of inputs inputs;
// or the problem, said as after "--plot-inputs: ".
std::string named_inputs(const std::vector<InputRange> &ranges, int inputs, std::vector<int> *list);

// Says a problem of the command on standard error; returns exit status 1.
int fail(const std::string &message);

} // namespace render
