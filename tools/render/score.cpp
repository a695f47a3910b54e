// Reading a score. Passes over the text, each taking the lines it is for:
// the sample rate, which every time and some generators need; the box; the
// length, to which file inputs are read; then everything else. A table
// gives each statement's word its reader and its pass. No pass keeps the
// lines, only what they say, so that a score costs memory in proportion to
// what it holds.
#include "tools/render/score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <string_view>

#include "standin/standin.h"
#include "tools/render/hints.h"
#include "tools/render/json.h"
#include "tools/render/platform.h"

namespace render {

namespace {

constexpr int max_vector = 65536;
constexpr int max_channels = 4096;

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Where the word at or after from starts.
size_t word_start(std::string_view text, size_t from)
{
    while (from < text.size() && blank(text[from])) ++from;
    return from;
}

// Just past the word that starts at from.
size_t word_end(std::string_view text, size_t from)
{
    while (from < text.size() && !blank(text[from])) ++from;
    return from;
}

// The line up to a word that starts with "#".
std::string_view without_comment(std::string_view line)
{
    for (size_t at = word_start(line, 0); at < line.size(); at = word_start(line, word_end(line, at)))
        if (line[at] == '#') return line.substr(0, at);
    return line;
}

// The first word of a line, or "" for a line of blanks or a comment.
std::string_view first_word(std::string_view line)
{
    const size_t start = word_start(line, 0);
    const std::string_view word = line.substr(start, word_end(line, start) - start);
    return word.starts_with('#') ? std::string_view() : word;
}

std::string trim(std::string_view s)
{
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// A time or length within rounding of a whole sample is taken as that sample,
// so that "0.1 s" at 48000 Hz is frame 4800 and not just past it.
double snap(double samples)
{
    double whole = std::round(samples);
    if (std::fabs(samples - whole) <= 1e-9 * std::max(1.0, std::fabs(whole))) return whole;
    return samples;
}

class Reader {
public:
    // The words are found as they are read: a line costs no memory beyond its text.
    Reader(const std::string &file, int line, std::string_view text)
        : file_(file), line_(line), text_(without_comment(text)), next_(word_start(text_, 0))
    {
    }

    [[noreturn]] void fail(const std::string &what) const { throw ScoreError(file_, line_, what); }

    bool done() const { return next_ >= text_.size(); }
    size_t left() const
    {
        size_t count = 0;
        for (size_t at = next_; at < text_.size(); at = word_start(text_, word_end(text_, at))) ++count;
        return count;
    }
    std::string_view peek() const { return text_.substr(next_, word_end(text_, next_) - next_); }

    std::string word(const std::string &what)
    {
        if (done()) fail("expected " + what + " at the end of the line");
        std::string w(peek());
        last_end_ = next_ + w.size();
        next_ = word_start(text_, last_end_);
        return w;
    }

    // The rest of the line as typed, after the words read so far.
    std::string rest()
    {
        next_ = text_.size();
        return trim(text_.substr(last_end_));
    }

    double number(const std::string &what)
    {
        std::string w = word(what);
        std::optional<double> v = parse_number(w);
        if (!v) fail("expected " + what + " (a number), found \"" + w + "\"" + unit_hint(w));
        return *v;
    }

    double finite(const std::string &what)
    {
        double v = number(what);
        if (!std::isfinite(v)) fail("expected " + what + " to be a finite number");
        return v;
    }

    int64_t integer(const std::string &what, int64_t low, int64_t high)
    {
        std::string w = word(what);
        std::optional<double> v = parse_number(w);
        if (!v || !std::isfinite(*v) || *v != std::floor(*v))
            fail("expected " + what + " (a whole number), found \"" + w + "\"");
        if (*v < static_cast<double>(low) || *v > static_cast<double>(high))
            fail("expected " + what + " from " + std::to_string(low) + " to " + std::to_string(high) + ", found " + w);
        return static_cast<int64_t>(*v);
    }

    bool on_off(const std::string &what)
    {
        std::string w = word("\"on\" or \"off\" after " + what);
        if (w == "on") return true;
        if (w == "off") return false;
        fail("expected \"on\" or \"off\" after " + what + ", found \"" + w + "\"");
    }

    // A time with its unit, in samples (not rounded).
    double time(const std::string &what, double rate)
    {
        time_words_ = true;
        double value = finite(what);
        time_words_ = false;
        if (value < 0.0) fail("expected " + what + " to be 0 or more");
        std::string unit = word("a unit (ms, s or samples) after the " + what);
        if (unit == "ms") return snap(value * rate / 1000.0);
        if (unit == "s") return snap(value * rate);
        if (unit == "samples") {
            if (value != std::floor(value)) fail("expected a whole number of samples");
            return value;
        }
        fail("expected a unit (ms, s or samples) after the " + what + ", found \"" + unit + "\"");
    }

    void end()
    {
        if (!done()) fail("expected the end of the line, found \"" + std::string(peek()) + "\"");
    }

    int line() const { return line_; }

private:
    // "; write "100 ms"" for a number run together with a unit, where a time is read.
    std::string unit_hint(const std::string &w) const
    {
        if (!time_words_) return "";
        for (const char *unit : {"samples", "ms", "s"}) {
            const std::string u = unit;
            if (!w.ends_with(u)) continue;
            const std::string number = w.substr(0, w.size() - u.size());
            if (std::optional<double> v = parse_number(number); v && std::isfinite(*v))
                return "; write \"" + number + " " + u + "\"";
        }
        return "";
    }

    const std::string &file_;
    int line_;
    bool time_words_ = false; // whether the number read is a time's
    std::string_view text_;   // up to a comment
    size_t next_;             // where the next word starts
    size_t last_end_ = 0;     // just past the last word read
};

int64_t frames_of(Reader &r, double samples)
{
    double frames = std::ceil(samples);
    if (frames > 1e12) r.fail("expected a time of at most 10^12 samples");
    return static_cast<int64_t>(frames);
}

// Words after a generator's own arguments.
bool modifier(std::string_view word)
{
    return word == "scale" || word == "offset";
}

// Whether another of the generator's own arguments follows.
bool more(const Reader &r)
{
    return !r.done() && !modifier(r.peek());
}

std::shared_ptr<const Signal> periodic(Reader &r, const std::string &kind, double rate)
{
    double frequency = r.number("the frequency in Hz");
    double amplitude = more(r) ? r.number("the amplitude") : 1.0;
    double phase = more(r) ? r.number("the phase (in periods)") : 0.0;
    if (kind == "sine") return sine_signal(frequency, amplitude, phase, rate);
    return shape_signal(kind == "ramp" ? Shape::ramp : Shape::square, frequency, amplitude, phase, rate);
}

std::shared_ptr<const Signal> file_signal(Reader &r, Score &score, const std::filesystem::path &folder,
                                          const ReadOptions &options)
{
    const double rate = score.rate;
    std::string path = r.word("the path of the file");
    int channel = 1;
    if (!r.done() && r.peek() == "channel") r.word("channel");
    if (more(r)) channel = static_cast<int>(r.integer("the channel", 1, 1024));
    std::filesystem::path p = to_path(path);
    if (p.is_relative()) p = folder / p;
    ChannelSamples read;
    try {
        read = read_channel(p.string(), channel, score.length, rate);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        r.fail(e.what());
    }
    score.files.push_back(p.string());
    if (!read.warning.empty())
        score.warnings.push_back(ScoreError(score.file, r.line(), "warning: " + read.warning).what());
    std::vector<double> samples = std::move(read.samples);
    const double file_rate = read.rate;
    if (file_rate == 0.0 || file_rate == rate) return samples_signal(std::move(samples));
    char rates[64];
    std::snprintf(rates, sizeof rates, "%g Hz and the score at %g Hz", file_rate, rate);
    if (!options.resample) r.fail(p.string() + " is at " + rates + "; --no-resample refuses to convert it");
    if (!can_resample())
        r.fail(p.string() + " is at " + rates +
               ", and this build cannot convert sample rates (it was built without "
               "libsamplerate)");
    score.warnings.push_back(
        ScoreError(score.file, r.line(),
                   "warning: " + p.string() + " is at " + rates + "; it is converted to the score's rate")
            .what());
    try {
        samples = resample(samples, file_rate, rate);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        r.fail(e.what());
    }
    return samples_signal(std::move(samples));
}

std::shared_ptr<const Signal> generator(Reader &r, Score &score, const std::filesystem::path &folder,
                                        const ReadOptions &options)
{
    const double rate = score.rate;
    const std::string choices = "const, sine, ramp, square, noise, values, steps or file";
    std::string kind = r.word("a generator (" + choices + ")");
    std::shared_ptr<const Signal> signal;
    if (kind == "const") {
        signal = constant_signal(r.number("the value"));
    } else if (kind == "sine" || kind == "ramp" || kind == "square") {
        signal = periodic(r, kind, rate);
    } else if (kind == "noise") {
        double amplitude = more(r) ? r.number("the amplitude") : 1.0;
        int64_t seed = more(r) ? r.integer("the seed", 0, std::numeric_limits<int32_t>::max()) : 1;
        signal = noise_signal(amplitude, static_cast<uint64_t>(seed));
    } else if (kind == "values") {
        std::vector<double> values;
        if (!more(r)) r.fail("expected at least one value after values");
        values.reserve(r.left());
        while (more(r)) values.push_back(r.number("a value"));
        signal = values_signal(std::move(values));
    } else if (kind == "steps") {
        int64_t hold = frames_of(r, r.time("step length", rate));
        if (hold < 1) r.fail("expected a step length of at least one sample");
        std::vector<double> values;
        if (!more(r)) r.fail("expected at least one value after the step length");
        values.reserve(r.left());
        while (more(r)) values.push_back(r.number("a value"));
        signal = steps_signal(hold, std::move(values));
    } else if (kind == "file") {
        signal = file_signal(r, score, folder, options);
    } else {
        r.fail("expected a generator (" + choices + "), found \"" + kind + "\"");
    }
    std::optional<double> scale, offset;
    while (!r.done()) {
        std::string word = r.word("scale or offset");
        if (word == "scale" && !scale)
            scale = r.number("the scale");
        else if (word == "offset" && !offset)
            offset = r.number("the offset");
        else if (word == "scale" || word == "offset")
            r.fail("\"" + word + "\" is already given on this line");
        else
            r.fail("expected the end of the line, or scale or offset, found \"" + word + "\"");
    }
    if (scale || offset) signal = scaled_signal(std::move(signal), scale, offset);
    return signal;
}

// The arguments of a message, an attribute or a dictionary. The host makes
// atoms of them, and the box takes three at most: a bound keeps a runaway
// line from costing many times its size when they are made.
constexpr size_t max_action_text = size_t{1} << 20;

std::string action_text(Reader &r, const std::string &name)
{
    std::string text = r.rest();
    if (text.size() > max_action_text)
        r.fail("expected at most " + std::to_string(max_action_text >> 20) + " MiB of text after \"" + name +
               "\", found " + std::to_string(text.size()) + " bytes");
    return text;
}

// A UTF-8 byte order mark, which some editors put at the start of a text file.
std::string_view without_byte_order_mark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// Calls f(number, line) for each line of text, without its "\n".
template <class F>
void each_line(std::string_view text, F f)
{
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        f(++number, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Runs step for the line; an allocation that fails is said at the line.
template <class Step>
void on_line(const std::string &file, int number, Step step)
{
    try {
        step();
    } catch (const std::bad_alloc &) {
        throw ScoreError(file, number, "not enough memory to read this line");
    }
}

// Room for exactly the score's "at" and "every" lines, which may be most of
// a large score.
void reserve_events(std::string_view text, Score &score)
{
    size_t at = 0, every = 0;
    each_line(text, [&](int, std::string_view line) {
        const std::string_view word = first_word(line);
        at += word == "at";
        every += word == "every";
    });
    try {
        score.events.reserve(at);
        score.repeats.reserve(every);
    } catch (const std::bad_alloc &) {
        throw ScoreError(score.file, 0,
                         "not enough memory for the " + std::to_string(at + every) + " events of the score");
    }
}

// A NUL byte would end a word where the host reads it as text.
void check_text(std::string_view text, const std::string &file)
{
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return;
    const std::string_view before = text.substr(0, nul);
    const int line = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t start = before.rfind('\n');
    const size_t column = start == std::string_view::npos ? nul + 1 : nul - start;
    throw ScoreError(file, line, "expected text, found a NUL byte at column " + std::to_string(column));
}

// "control on" needs a control signal; the first line that lacks one is named.
void check_control_lines(const Score &score)
{
    int first = 0;
    auto look = [&](const Event &e) {
        if (e.action == Action::control && e.on && !score.control.signal && (first == 0 || e.line < first))
            first = e.line;
    };
    for (const Event &e : score.events) look(e);
    for (const Repeat &r : score.repeats)
        if (r.count > 0) look(r.event);
    if (first != 0)
        throw ScoreError(score.file, first,
                         "expected a \"control\" line giving the signal that \"control on\" connects");
}

// Reads at most one byte past the limit, whatever the source claims its size is.
// size is what the source claims, for the room made at first.
std::string bounded_text(std::istream &in, const std::string &name, uintmax_t size = 0)
{
    std::string text;
    char chunk[65536];
    try {
        text.reserve(static_cast<size_t>(std::min<uintmax_t>(size, max_score_bytes + 1)));
        while (text.size() <= max_score_bytes && in.read(chunk, sizeof chunk).gcount() > 0)
            text.append(chunk, static_cast<size_t>(in.gcount()));
    } catch (const std::bad_alloc &) {
        throw ScoreError(name, 0, "not enough memory to read the score");
    }
    if (in.bad()) throw ScoreError(name, 0, "cannot read the score");
    if (text.size() > max_score_bytes)
        throw ScoreError(name, 0,
                         "is larger than " + std::to_string(max_score_bytes >> 20) + " MiB, too large for a score");
    return text;
}

// What reading a score keeps beside the score: where relative paths start,
// the line of each statement that may be given once, and the names the box
// takes as attributes, once its line is read.
struct Reading {
    Score &score;
    const ReadOptions &options;
    std::filesystem::path folder;
    std::map<std::string, int, std::less<>> given;
    std::vector<std::string> attributes;
};

// Takes the statement what as given on this line; refuses it a second time.
void once(Reader &r, Reading &in, const std::string &what)
{
    if (auto seen = in.given.find(what); seen != in.given.end())
        r.fail("\"" + what + "\" is already given on line " + std::to_string(seen->second));
    in.given[what] = r.line();
}

// The score's own actions, each read after its word into e. In the order
// in which hints offer them.
struct ScoreAction {
    const char *word;
    void (*read)(Reader &, const Reading &, Event &);
};

const ScoreAction score_action_table[] = {
    {"setdictionary",
     [](Reader &r, const Reading &, Event &e) {
         e.action = Action::setdictionary;
         e.text = action_text(r, e.name);
         std::string problem = dictionary_json_problem(e.text);
         if (!problem.empty())
             r.fail("expected a JSON object after setdictionary, such as {\"connections\": [{\"in\": 0, \"out\": 0, "
                    "\"gain\": 1.0}]}, but " +
                    problem);
     }},
    {"getconnections",
     [](Reader &r, const Reading &, Event &e) {
         e.action = Action::getconnections;
         r.end();
     }},
    {"assist",
     [](Reader &r, const Reading &, Event &e) {
         e.action = Action::assist;
         std::string which = r.word("\"inlet\" or \"outlet\" after assist");
         if (which != "inlet" && which != "outlet")
             r.fail("expected \"inlet\" or \"outlet\" after assist, found \"" + which + "\"");
         e.name = which;
         e.number = r.integer("the " + which + " number", 0, std::numeric_limits<int32_t>::max());
         r.end();
     }},
    {"refpagename",
     [](Reader &r, const Reading &, Event &e) {
         e.action = Action::refpagename;
         r.end();
     }},
    {"dsp",
     [](Reader &r, const Reading &, Event &e) {
         e.action = Action::dsp;
         e.on = r.on_off("dsp");
         r.end();
     }},
    {"control",
     [](Reader &r, const Reading &, Event &e) {
         e.action = Action::control;
         e.on = r.on_off("control");
         r.end();
     }},
    {"channels",
     [](Reader &r, const Reading &in, Event &e) {
         if (!in.score.multichannel) r.fail("\"channels\" is for mcs.lanepick~ only");
         e.action = Action::channels;
         e.number = r.integer("the channel count", 0, max_channels);
         r.end();
     }},
};

// What an "at" or "every" line does, after its time. A name that the box
// has as an attribute sets it; any other name is a message.
Event action(Reader &r, const Reading &in)
{
    Event e;
    e.line = r.line();
    e.name = r.word("a message after the time");
    for (const ScoreAction &a : score_action_table)
        if (e.name == a.word) {
            a.read(r, in, e);
            return e;
        }
    if (std::ranges::find(in.attributes, e.name) != in.attributes.end()) {
        e.action = Action::attribute;
        e.text = action_text(r, e.name);
        if (e.text.empty()) r.fail("expected a value after " + e.name);
    } else {
        e.action = Action::message;
        e.text = action_text(r, e.name);
    }
    return e;
}

// An "every" line as read, counted once the render's length is known.
struct RepeatLine {
    double period = 0.0, from = 0.0; // samples
    std::optional<double> to;        // samples; the end of the render when not given
    Event event;
};

constexpr int64_t max_repeats = 1'000'000;

// The repeats of an "every" line in a render of length frames, refused past
// max_repeats.
Repeat counted(const RepeatLine &line, int64_t length, const std::string &file)
{
    const double last = line.to ? *line.to : std::nextafter(static_cast<double>(length), 0.0);
    const double count = std::floor((last - line.from) / line.period) + 1.0;
    if (count > static_cast<double>(max_repeats))
        throw ScoreError(file, line.event.line,
                         "expected at most " + std::to_string(max_repeats) + " repeats on one line, found " +
                             std::to_string(static_cast<int64_t>(count)));
    Repeat repeat;
    repeat.period = line.period;
    repeat.from = line.from;
    repeat.count = count > 0.0 ? static_cast<int64_t>(count) : 0;
    repeat.event = line.event;
    return repeat;
}

// ---- The statements, each read after its word ----------------------------

void read_rate(Reader &r, Reading &in)
{
    once(r, in, "rate");
    in.score.rate = static_cast<double>(r.integer("the sample rate in Hz", 1, 10'000'000));
    r.end();
}

void read_box(Reader &r, Reading &in)
{
    once(r, in, "box");
    std::string name = r.word("a class name after box (lanepick~ or mcs.lanepick~)");
    if (name != "lanepick~" && name != "mcs.lanepick~")
        r.fail("expected a lanepick~ or mcs.lanepick~ box, found \"" + name + "\"");
    Score &score = in.score;
    score.box_text = name;
    if (!r.done()) score.box_text.append(" ").append(action_text(r, name));
    score.box_line = r.line();
    score.multichannel = name == "mcs.lanepick~";
    in.attributes = box_attributes();
}

void read_length(Reader &r, Reading &in)
{
    once(r, in, "length");
    in.score.length = frames_of(r, r.time("length", in.score.rate));
    r.end();
}

void read_vector(Reader &r, Reading &in)
{
    once(r, in, "vector");
    in.score.vector = static_cast<int>(r.integer("the vector size in samples", 1, max_vector));
    r.end();
}

void read_input(Reader &r, Reading &in)
{
    Score &score = in.score;
    const int k = static_cast<int>(r.integer("the input number", 1, max_channels));
    if (auto found = score.inputs.find(k); found != score.inputs.end())
        r.fail("input " + std::to_string(k) + " is already given on line " + std::to_string(found->second.line));
    score.inputs[k] = Input{r.line(), generator(r, score, in.folder, in.options)};
}

void read_control(Reader &r, Reading &in)
{
    once(r, in, "control");
    in.score.control = Input{r.line(), generator(r, in.score, in.folder, in.options)};
}

void read_channels(Reader &r, Reading &in)
{
    if (!in.score.multichannel)
        r.fail("\"channels\" is for mcs.lanepick~ only; a lanepick~ box has one inlet per input");
    once(r, in, "channels");
    in.score.channels = static_cast<int>(r.integer("the channel count", 0, max_channels));
    in.score.channels_line = r.line();
    r.end();
}

void read_control_channels(Reader &r, Reading &in)
{
    if (!in.score.multichannel) r.fail("\"control-channels\" is for mcs.lanepick~ only");
    once(r, in, "control-channels");
    in.score.control_channels = static_cast<int>(r.integer("the control channel count", 1, max_channels));
    r.end();
}

void read_inplace(Reader &r, Reading &in)
{
    once(r, in, "inplace");
    in.score.inplace = r.on_off("inplace");
    r.end();
}

void read_at(Reader &r, Reading &in)
{
    const int64_t frame = frames_of(r, r.time("time", in.score.rate));
    in.score.events.push_back(action(r, in));
    in.score.events.back().frame = frame;
}

void read_every(Reader &r, Reading &in)
{
    const double rate = in.score.rate;
    RepeatLine repeat;
    repeat.period = r.time("period", rate);
    if (repeat.period <= 0.0) r.fail("expected a period of more than 0");
    if (!r.done() && r.peek() == "from") {
        r.word("from");
        repeat.from = r.time("time after from", rate);
    }
    if (!r.done() && r.peek() == "to") {
        r.word("to");
        repeat.to = r.time("time after to", rate);
        if (*repeat.to < repeat.from) r.fail("expected the time after to to be at or after the time after from");
    }
    frames_of(r, repeat.to.value_or(repeat.from)); // refuses times past the limit of every time
    repeat.event = action(r, in);
    in.score.repeats.push_back(counted(repeat, in.score.length, in.score.file));
}

// The passes over the text, in the order they run.
enum class Pass { rate, box, length, rest };

struct Statement {
    const char *word;
    Pass pass; // the one that reads its lines
    void (*read)(Reader &, Reading &);
};

// In the order in which the message for a line of no statement lists them.
const Statement statements[] = {
    {"box", Pass::box, read_box},
    {"rate", Pass::rate, read_rate},
    {"vector", Pass::rest, read_vector},
    {"length", Pass::length, read_length},
    {"input", Pass::rest, read_input},
    {"control", Pass::rest, read_control},
    {"channels", Pass::rest, read_channels},
    {"control-channels", Pass::rest, read_control_channels},
    {"inplace", Pass::rest, read_inplace},
    {"at", Pass::rest, read_at},
    {"every", Pass::rest, read_every},
};

const Statement *statement(std::string_view word)
{
    for (const Statement &s : statements)
        if (word == s.word) return &s;
    return nullptr;
}

// The statements listed, with the one that word was most likely meant to be.
[[noreturn]] void no_statement(const Reader &r, const std::string &word)
{
    std::vector<std::string> words;
    for (const Statement &s : statements) words.emplace_back(s.word);
    r.fail("expected a statement (" + one_of(words) + "), found \"" + word + "\"" + did_you_mean(word, words));
}

// Reads the lines of the statements of pass. The last pass also refuses a
// line that is no statement.
void read_pass(std::string_view body, Reading &in, Pass pass)
{
    const std::string &file = in.score.file;
    each_line(body, [&](int number, std::string_view line) {
        const std::string_view word = first_word(line);
        if (word.empty()) return;
        const Statement *s = statement(word);
        if (s != nullptr ? s->pass != pass : pass != Pass::rest) return;
        on_line(file, number, [&] {
            Reader r(file, number, line);
            const std::string keyword = r.word("a statement");
            if (s == nullptr) no_statement(r, keyword);
            s->read(r, in);
        });
    });
}

} // namespace

int64_t Repeat::frame(int64_t k) const
{
    return static_cast<int64_t>(std::ceil(snap(from + static_cast<double>(k) * period)));
}

Score parse_score(const std::string &text, const std::string &file, const ReadOptions &options)
{
    Score score;
    score.file = file;
    Reading in{score, options, to_path(file).parent_path(), {}, {}};
    const std::string_view body = without_byte_order_mark(text);
    check_text(body, file);
    read_pass(body, in, Pass::rate);
    read_pass(body, in, Pass::box);
    if (score.box_line == 0)
        throw ScoreError(file, 0, "expected a \"box\" line, such as \"box lanepick~ 2 1 @ramptime 10\"");
    // The length before the inputs: a file input is read as far as the render goes.
    score.length = static_cast<int64_t>(score.rate);
    read_pass(body, in, Pass::length);
    reserve_events(body, score);
    read_pass(body, in, Pass::rest);
    check_control_lines(score);
    return score;
}

std::vector<std::string> score_actions()
{
    std::vector<std::string> words;
    for (const ScoreAction &a : score_action_table) words.emplace_back(a.word);
    return words;
}

std::vector<std::string> box_attributes()
{
    std::vector<std::string> names;
    if (std::optional<standin::ClassDescription> c = standin::describe_class("box", "lanepick~"))
        for (const standin::AttributeDescription &a : c->attributes) names.push_back(a.name);
    return names;
}

Score read_score(const std::string &path, const ReadOptions &options)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(to_path(path), error);
    if (!std::filesystem::exists(status)) throw ScoreError(path, 0, "cannot open the score: there is no such file");
    if (std::filesystem::is_directory(status)) throw ScoreError(path, 0, "is a folder, not a score");
    if (!std::filesystem::is_regular_file(status))
        throw ScoreError(path, 0, "is not a regular file; a score is a text file");
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw ScoreError(path, 0, "cannot open the score");
    return parse_score(bounded_text(in, path, std::filesystem::file_size(to_path(path), error)), path, options);
}

Score read_standard_input(const ReadOptions &options)
{
    return parse_score(bounded_text(std::cin, "stdin"), "stdin", options);
}

} // namespace render
