// Signals: generators and recorded samples.
#include "tools/render/signals.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "tools/render/errors.h"

#ifdef LANEPICK_HAVE_SAMPLERATE
#include <samplerate.h>
#endif

#include "tools/render/platform.h"
#include "tools/render/sound_file.h"

namespace render {

void Signal::fill(double *out, int64_t frame, int count) const
{
    for (int i = 0; i < count; ++i) out[i] = at(frame + i);
}

namespace {

class Constant final : public Signal {
public:
    explicit Constant(double v) : value(v) {}
    double at(int64_t) const override { return value; }
    void fill(double *out, int64_t, int count) const override { std::fill(out, out + count, value); }

private:
    double value;
};

// sin(2 pi c) for c in (-1, 1), from multiplies and adds alone: the sines
// of C libraries differ in their last bits from one platform to the next,
// and renders must not. The argument is folded into the eighth of a period
// nearest 0, where the series below are accurate to a unit in the last place.
//
// A block of samples goes through in steps, each a loop without branches
// over the block, so that the compiler works on several samples at once and
// the long chains of the series overlap: fold every argument, sum the sine
// series for the samples that need it and the cosine series for the others,
// then put each value back with its sign. Every sample gets the same
// operations in the same order as it would alone.
constexpr double sine_series(double x, double x2)
{
    return x * (1.0 + x2 * (-1.0 / 6.0 +
                            x2 * (1.0 / 120.0 +
                                  x2 * (-1.0 / 5040.0 +
                                        x2 * (1.0 / 362880.0 + x2 * (-1.0 / 39916800.0 +
                                                                     x2 * (1.0 / 6227020800.0 +
                                                                           x2 * (-1.0 / 1307674368000.0 +
                                                                                 x2 * (1.0 / 355687428096000.0)))))))));
}

constexpr double cosine_series(double x2)
{
    return 1.0 + x2 * (-1.0 / 2.0 +
                       x2 * (1.0 / 24.0 +
                             x2 * (-1.0 / 720.0 +
                                   x2 * (1.0 / 40320.0 +
                                         x2 * (-1.0 / 3628800.0 +
                                               x2 * (1.0 / 479001600.0 +
                                                     x2 * (-1.0 / 87178291200.0 + x2 * (1.0 / 20922789888000.0))))))));
}

// fmod(y, 1.0), exactly, without the library call or a conversion to a
// 64-bit integer: |y| below 2^52 is rounded to a whole number by adding and
// taking away 2^52, then stepped down to its whole part; y less its whole
// part is exact for every finite y, and a zero keeps the sign of y, as fmod's
// does. NaN and the infinities give NaN, as fmod does.
inline double fraction(double y)
{
    const double a = std::fabs(y);
    const double nearest = (a + 0x1.0p52) - 0x1.0p52;
    const double below = nearest - 1.0;
    const double r = nearest > a ? below : nearest;
    const double whole = a < 0x1.0p52 ? std::copysign(r, y) : y;
    const double f = y - whole;
    return f == 0.0 ? std::copysign(0.0, y) : f;
}

constexpr int sine_block = 256;

// What the folding of one sample's argument leaves for the series.
struct Folded {
    double x[sine_block], x2[sine_block];
    double cycles[sine_block]; // the argument itself, for NaN
    // Flags as 1.0 or 0.0, the width of the samples beside them.
    double sine[sine_block];     // the sine series, or the cosine series
    double negative[sine_block]; // in the second half of the period
    double special[sine_block];  // NaN (the argument is the value) or a whole period (0)
};

// amplitude * sin(2 pi (frequency * frame / rate + phase)) for count (at
// most sine_block) frames from first.
void sine_block_fill(double *out, double first, int count, double frequency, double amplitude, double phase,
                     double rate)
{
    Folded f;
    for (int i = 0; i < count; ++i) {
        const double c = fraction(frequency * (first + static_cast<double>(i)) / rate + phase);
        const bool nan = c != c;
        const double up = c + 1.0;
        double d = c < 0.0 ? up : c;
        const bool whole = !((d >= 0.0) & (d < 1.0)); // a whole period, after rounding (or NaN)
        d = whole ? 0.0 : d;
        const double t = d * 4.0;
        const double quadrant = (t >= 1.0 ? 1.0 : 0.0) + (t >= 2.0 ? 1.0 : 0.0) + (t >= 3.0 ? 1.0 : 0.0);
        const double r = t - quadrant;
        const bool folded = r > 0.5;
        const double rest = 1.0 - r;
        const double x = (folded ? rest : r) * (std::numbers::pi / 2.0);
        f.x[i] = x;
        f.x2[i] = x * x;
        f.cycles[i] = nan ? c : 0.0;
        f.sine[i] = ((quadrant == 1.0) | (quadrant == 3.0)) == folded ? 1.0 : 0.0;
        f.negative[i] = quadrant >= 2.0 ? 1.0 : 0.0;
        f.special[i] = (nan | whole) ? 1.0 : 0.0;
    }
    // The samples of each series side by side.
    int at_sine[sine_block], at_cosine[sine_block];
    double sx[sine_block], sx2[sine_block], cx2[sine_block], value[sine_block];
    int sines = 0, cosines = 0;
    for (int i = 0; i < count; ++i) {
        at_sine[sines] = i;
        sx[sines] = f.x[i];
        sx2[sines] = f.x2[i];
        at_cosine[cosines] = i;
        cx2[cosines] = f.x2[i];
        const int sine = f.sine[i] != 0.0 ? 1 : 0;
        sines += sine;
        cosines += 1 - sine;
    }
    double sv[sine_block], cv[sine_block];
    for (int j = 0; j < sines; ++j) sv[j] = sine_series(sx[j], sx2[j]);
    for (int j = 0; j < cosines; ++j) cv[j] = cosine_series(cx2[j]);
    for (int j = 0; j < sines; ++j) value[at_sine[j]] = sv[j];
    for (int j = 0; j < cosines; ++j) value[at_cosine[j]] = cv[j];
    for (int i = 0; i < count; ++i) {
        const double v = value[i];
        const double negated = 0.0 - v; // +0.0, not -0.0, half a period on
        const double w = f.negative[i] != 0.0 ? negated : v;
        out[i] = amplitude * (f.special[i] != 0.0 ? f.cycles[i] : w);
    }
}

class Sine final : public Signal {
public:
    Sine(double f, double a, double p, double r) : frequency(f), amplitude(a), phase(p), rate(r) {}
    double at(int64_t frame) const override
    {
        double v;
        fill(&v, frame, 1);
        return v;
    }
    // Frames stay below 2^53, where the sum of two whole doubles is exact.
    void fill(double *out, int64_t frame, int count) const override
    {
        for (int done = 0; done < count; done += sine_block)
            sine_block_fill(out + done, static_cast<double>(frame + done), std::min(sine_block, count - done),
                            frequency, amplitude, phase, rate);
    }

private:
    double frequency, amplitude, phase, rate;
};

// The cycle of a periodic shape in [0, 1), as the sine folds it.
inline double cycle(double frequency, double frame, double rate, double phase)
{
    double c = fraction(frequency * frame / rate + phase);
    if (c < 0.0) c += 1.0;
    return c >= 1.0 ? 0.0 : c; // a whole period, after rounding
}

class ShapeSignal final : public Signal {
public:
    ShapeSignal(Shape s, double f, double a, double p, double r)
        : shape(s), frequency(f), amplitude(a), phase(p), rate(r)
    {
    }
    double at(int64_t frame) const override
    {
        const double c = cycle(frequency, static_cast<double>(frame), rate, phase);
        if (c != c) return c;
        if (shape == Shape::ramp) return amplitude * (2.0 * c - 1.0);
        return amplitude * (c < 0.5 ? 1.0 : -1.0);
    }

private:
    Shape shape;
    double frequency, amplitude, phase, rate;
};

class Scaled final : public Signal {
public:
    Scaled(std::shared_ptr<const Signal> s, std::optional<double> sc, std::optional<double> off)
        : signal(std::move(s)), scale(sc), offset(off)
    {
    }
    double at(int64_t frame) const override { return apply(signal->at(frame)); }
    void fill(double *out, int64_t frame, int count) const override
    {
        signal->fill(out, frame, count);
        for (int i = 0; i < count; ++i) out[i] = apply(out[i]);
    }

private:
    double apply(double v) const
    {
        if (scale) v = v * *scale;
        if (offset) v = v + *offset;
        return v;
    }
    std::shared_ptr<const Signal> signal;
    std::optional<double> scale, offset;
};

// splitmix64: a well-mixed 64-bit hash, so that noise at any frame is
// computed directly from the seed and the frame.
inline uint64_t mix(uint64_t z)
{
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

class Noise final : public Signal {
public:
    Noise(double a, uint64_t s) : amplitude(a), seed(mix(s)) {}
    double at(int64_t frame) const override { return value(frame); }
    void fill(double *out, int64_t frame, int count) const override
    {
        for (int i = 0; i < count; ++i) out[i] = value(frame + i);
    }

private:
    double value(int64_t frame) const
    {
        uint64_t bits = mix(seed ^ static_cast<uint64_t>(frame));
        double unit = static_cast<double>(bits >> 11) * 0x1.0p-53; // [0, 1)
        return amplitude * (2.0 * unit - 1.0);
    }
    double amplitude;
    uint64_t seed;
};

class Values final : public Signal {
public:
    Values(int64_t h, std::vector<double> v, bool hold_last) : hold(h), values(std::move(v)), held(hold_last) {}
    void fill(double *out, int64_t frame, int count) const override
    {
        for (int i = 0; i < count; ++i) out[i] = at(frame + i);
    }
    double at(int64_t frame) const override
    {
        int64_t index = frame / hold;
        if (index < static_cast<int64_t>(values.size())) return values[static_cast<size_t>(index)];
        return held && !values.empty() ? values.back() : 0.0;
    }

private:
    int64_t hold;
    std::vector<double> values;
    bool held;
};

// The longest line a .txt input may have: far more than any number needs
// (the renderer writes at most 24 characters), so that a line is read into
// a buffer of its own size and never grows with the file.
constexpr std::streamsize max_text_line = 1024;

std::runtime_error line_too_long(const std::string &path, int number)
{
    return std::runtime_error(path + ":" + std::to_string(number) +
                              ": expected one number a line, found a line longer than " +
                              std::to_string(max_text_line) + " characters");
}

std::vector<double> read_text(const std::string &path, int64_t frames)
{
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<double> samples;
    char buffer[max_text_line + 3]; // the line, a carriage return and the terminating NUL
    int number = 0;
    while (static_cast<int64_t>(samples.size()) < frames && in.getline(buffer, sizeof buffer)) {
        ++number;
        std::string_view line(buffer, static_cast<size_t>(in.gcount()) - (in.eof() ? 0 : 1));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > static_cast<size_t>(max_text_line)) throw line_too_long(path, number);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        size_t last = line.find_last_not_of(" \t");
        std::optional<double> v = parse_number(line.substr(first, last - first + 1));
        if (!v) throw std::runtime_error(path + ":" + std::to_string(number) + ": expected one number a line");
        samples.push_back(*v);
    }
    // getline stops at a line too long for the buffer, and at a failed read,
    // as it does at the end of the file: only the end lets the reading stop.
    if (static_cast<int64_t>(samples.size()) < frames && !in.eof()) {
        if (in.bad()) throw std::runtime_error("cannot read " + path + ": " + error_text(errno));
        throw line_too_long(path, number + 1);
    }
    return samples;
}

std::vector<double> read_doubles(const std::string &path, int64_t frames)
{
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(to_path(path), error);
    if (error) throw std::runtime_error("cannot read " + path + ": " + error.message());
    if (size % 8 != 0) throw std::runtime_error(path + " is not a whole number of 8-byte doubles");
    std::string data(static_cast<size_t>(std::min<uintmax_t>(size, static_cast<uintmax_t>(frames) * 8)), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad()) throw std::runtime_error("cannot read " + path + ": " + error_text(errno));
    data.resize(static_cast<size_t>(in.gcount()) / 8 * 8);
    std::vector<double> samples(data.size() / 8);
    for (size_t i = 0; i < samples.size(); ++i) {
        uint64_t word;
        std::memcpy(&word, data.data() + 8 * i, 8);
        if constexpr (std::endian::native == std::endian::big) {
            uint64_t swapped = 0;
            for (int b = 0; b < 8; ++b) swapped |= ((word >> (8 * b)) & 0xffu) << (8 * (7 - b));
            word = swapped;
        }
        samples[i] = std::bit_cast<double>(word);
    }
    return samples;
}

bool ends_with(const std::string &s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

#ifdef LANEPICK_HAVE_SNDFILE
uint32_t little32(const unsigned char *b)
{
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Frames the data chunk of a RIFF WAV file declares, when its header says
// more than the file holds; 0 when it does not (or the file is another kind).
// Readers take such a file as far as it goes.
int64_t cut_wav_frames(const std::string &path, int64_t *held)
{
    std::ifstream in(to_path(path), std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char *>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return 0;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(to_path(path), error);
    if (error) return 0;
    uintmax_t at = 12;
    uint32_t frame_bytes = 0;
    unsigned char chunk[8];
    while (at + 8 <= size && in.seekg(static_cast<std::streamoff>(at)) && in.read(reinterpret_cast<char *>(chunk), 8)) {
        const uint32_t bytes = little32(chunk + 4);
        unsigned char format[14];
        if (std::memcmp(chunk, "fmt ", 4) == 0 && bytes >= 14 && in.read(reinterpret_cast<char *>(format), 14))
            frame_bytes = format[12] | format[13] << 8; // the block alignment
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A writer that could not seek back leaves the size at its largest.
            if (frame_bytes == 0 || bytes == 0xffffffffu || bytes <= size - at - 8) return 0;
            *held = static_cast<int64_t>((size - at - 8) / frame_bytes);
            return bytes / frame_bytes;
        }
        at += 8 + bytes + (bytes & 1);
    }
    return 0;
}
#endif

} // namespace

std::shared_ptr<const Signal> constant_signal(double value)
{
    return std::make_shared<Constant>(value);
}

std::shared_ptr<const Signal> sine_signal(double frequency, double amplitude, double phase, double rate)
{
    return std::make_shared<Sine>(frequency, amplitude, phase, rate);
}

std::shared_ptr<const Signal> shape_signal(Shape shape, double frequency, double amplitude, double phase, double rate)
{
    return std::make_shared<ShapeSignal>(shape, frequency, amplitude, phase, rate);
}

std::shared_ptr<const Signal> scaled_signal(std::shared_ptr<const Signal> signal, std::optional<double> scale,
                                            std::optional<double> offset)
{
    return std::make_shared<Scaled>(std::move(signal), scale, offset);
}

std::shared_ptr<const Signal> noise_signal(double amplitude, uint64_t seed)
{
    return std::make_shared<Noise>(amplitude, seed);
}

std::shared_ptr<const Signal> values_signal(std::vector<double> values)
{
    return std::make_shared<Values>(1, std::move(values), true);
}

std::shared_ptr<const Signal> steps_signal(int64_t hold, std::vector<double> values)
{
    return std::make_shared<Values>(hold, std::move(values), true);
}

std::shared_ptr<const Signal> samples_signal(std::vector<double> samples)
{
    return std::make_shared<Values>(1, std::move(samples), false);
}

std::optional<double> parse_number(std::string_view word)
{
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    if (word == "nan" || word == "-nan") return std::nan("");
    if (word == "inf") return HUGE_VAL;
    if (word == "-inf") return -HUGE_VAL;
    // Digits only from here: from_chars would also take "infinity" and the like.
    for (char c : word)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return std::nullopt;
    double value = 0.0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Overflow gives the infinity of that sign, underflow a signed zero.
        bool negative = word.starts_with('-');
        size_t e = word.find_first_of("eE");
        bool tiny = e != std::string_view::npos && word.substr(e + 1).starts_with('-');
        value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
        return value;
    }
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

int64_t frames_to_convert(int64_t frames, double from, double to)
{
    // The converter's filter reaches this far past the input it has used,
    // widened in proportion when it lowers the rate.
    const double reach = 4096.0 * std::max(1.0, from / to);
    return static_cast<int64_t>(std::ceil(static_cast<double>(frames) * from / to + reach));
}

ChannelSamples read_channel(const std::string &path, int channel, int64_t frames, double rate)
{
    ChannelSamples read;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(to_path(path), error);
    if (!std::filesystem::exists(status)) throw std::runtime_error("no such file: " + path);
    if (std::filesystem::is_directory(status)) throw std::runtime_error(path + " is a folder, not a sound file");
    if (!std::filesystem::is_regular_file(status)) throw std::runtime_error(path + " is not a regular file");
    if (ends_with(path, ".txt") || ends_with(path, ".f64")) {
        if (channel != 1) throw std::runtime_error(path + " has one channel, not " + std::to_string(channel));
        read.samples = ends_with(path, ".txt") ? read_text(path, frames) : read_doubles(path, frames);
        return read;
    }
#ifdef LANEPICK_HAVE_SNDFILE
    SF_INFO info{};
    SNDFILE *file = open_to_read(path, &info);
    if (file == nullptr) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    if (channel > info.channels) {
        sf_close(file);
        throw std::runtime_error(path + " has " + std::to_string(info.channels) + " channel(s), not " +
                                 std::to_string(channel));
    }
    read.rate = info.samplerate;
    const int64_t wanted =
        std::min<int64_t>(info.frames, read.rate == rate ? frames : frames_to_convert(frames, read.rate, rate));
    // A block at a time, so that a file of many channels costs no more than one.
    constexpr sf_count_t block = 4096;
    std::vector<double> frame_block(static_cast<size_t>(block) * static_cast<size_t>(info.channels));
    while (static_cast<int64_t>(read.samples.size()) < wanted) {
        const sf_count_t ask = std::min<sf_count_t>(block, wanted - static_cast<int64_t>(read.samples.size()));
        const sf_count_t got = sf_readf_double(file, frame_block.data(), ask);
        for (sf_count_t i = 0; i < got; ++i)
            read.samples.push_back(frame_block[static_cast<size_t>(i * info.channels + channel - 1)]);
        if (got < ask) break;
    }
    sf_close(file);
    int64_t held = 0;
    if (const int64_t declared = cut_wav_frames(path, &held); declared > 0)
        read.warning = path + " is cut short: its header declares " + std::to_string(declared) +
                       " frames and the file holds " + std::to_string(held) + "; silence follows";
    return read;
#else
    (void)rate;
    throw std::runtime_error("cannot read " + path + ": this build reads only .txt and .f64 files (no libsndfile)");
#endif
}

bool can_resample()
{
#ifdef LANEPICK_HAVE_SAMPLERATE
    return true;
#else
    return false;
#endif
}

std::vector<double> resample(const std::vector<double> &samples, double from, double to)
{
#ifdef LANEPICK_HAVE_SAMPLERATE
    std::vector<float> in(samples.begin(), samples.end());
    const double ratio = to / from;
    std::vector<float> out(static_cast<size_t>(std::ceil(static_cast<double>(in.size()) * ratio)) + 1);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    data.end_of_input = 1;
    if (int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1); error != 0)
        throw std::runtime_error(std::string("cannot convert the sample rate: ") + src_strerror(error));
    return std::vector<double>(out.begin(), out.begin() + data.output_frames_gen);
#else
    (void)samples;
    (void)from;
    (void)to;
    throw std::runtime_error("this build cannot convert sample rates (it was built without libsamplerate)");
#endif
}

} // namespace render
