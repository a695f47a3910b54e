// The score: what to render, read from a text file of one statement a line.
// Reading checks every line before anything runs, so that a mistake stops
// the command with the file, the line and what was expected.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/signals.h"

namespace render {

// A mistake in the score (or in what it names), with where it was made.
class ScoreError : public std::runtime_error {
public:
    ScoreError(const std::string &file, int line, const std::string &what)
        : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + what : file + ": " + what)
    {
    }
};

// What an "at" line does when its time comes.
enum class Action {
    message,        // text sent to the box as the host dispatches it
    attribute,      // an attribute set by name through the host's attribute system
    setdictionary,  // a connection dictionary handed to the box
    getconnections, // queries, answered on the log
    assist,
    refpagename,
    dsp,     // the host's DSP state switched
    control, // the control signal connected or disconnected
    channels // a new channel count on the multichannel inlet
};

struct Event {
    int64_t frame; // applied before the first vector that starts at or after it
    int line;      // where the score says it
    Action action;
    std::string name;   // message or attribute name; "inlet"/"outlet" for assist
    std::string text;   // message arguments as typed, or the dictionary's JSON
    int64_t number = 0; // assist index, channel count
    bool on = false;    // dsp and control
};

// An "every" line: its event at frame ceil(from + k * period) for every k
// from 0 to count - 1, made as the render reaches each one.
struct Repeat {
    double period = 0.0, from = 0.0; // samples
    int64_t count = 0;               // 0 when no repeat falls in the render
    Event event;                     // its frame unused
    int64_t frame(int64_t k) const;
};

struct Input {
    int line = 0;
    std::shared_ptr<const Signal> signal;
};

struct Score {
    std::string file;     // as given, for messages
    std::string box_text; // the creation text, class name first
    int box_line = 0;
    bool multichannel = false;
    double rate = 48000.0;       // samples per second
    int vector = 64;             // frames per signal vector
    int64_t length = 48000;      // frames to render
    std::map<int, Input> inputs; // by input number, from 1
    Input control;               // a null signal: nothing connected
    std::optional<int> channels; // mcs.lanepick~: channels of the multichannel inlet
    int channels_line = 0;
    int control_channels = 1; // channels of the control signal
    bool inplace = false;
    std::vector<Event> events;         // the "at" lines, in file order
    std::vector<Repeat> repeats;       // the "every" lines, in file order
    std::vector<std::string> files;    // the files the score reads, as found
    std::vector<std::string> warnings; // "FILE:LINE: warning: ..." from reading
};

// Scores larger than this are refused: a score is typed, and a bound keeps
// a wrong file (a device, a recording) from being read until memory runs out.
// Read and played, a score takes at most 20 times its size in memory.
constexpr size_t max_score_bytes = size_t{64} << 20;

struct ReadOptions {
    // Convert input files at another sample rate to the score's; when false,
    // such a file is an error.
    bool resample = true;
};

// Reads a score from text; file names the source in messages and anchors
// relative paths of "file" inputs. Throws ScoreError. A name after a time
// that the box has as an attribute sets it (box_attributes): the module is
// loaded first, as without it every such name is read as a message.
Score parse_score(const std::string &text, const std::string &file, const ReadOptions &options = {});
Score read_score(const std::string &path, const ReadOptions &options = {});
// Reads a score from standard input, named "stdin" in messages; relative
// paths of "file" inputs are taken from the current folder.
Score read_standard_input(const ReadOptions &options = {});

// The words that begin the score's own actions after a time ("dsp",
// "getconnections", ...), which are read by the score, not sent as messages.
std::vector<std::string> score_actions();

// The names the box takes as attributes, aliases too, as its class
// registered them with the host; none while no module is loaded.
std::vector<std::string> box_attributes();

// The built-in demonstration, used when no score is given.
Score demo_score();

} // namespace render
