// The signals a score feeds into the box's inlets. Every signal is a pure
// function of the frame number, so a render gives the same samples whatever
// the vector size, and a render can be repeated with some signals replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace render {

class Signal {
public:
    virtual ~Signal() = default;
    // The sample at frame (0 is the first frame of the render).
    virtual double at(int64_t frame) const = 0;
    // Samples frame .. frame + count - 1 into out.
    virtual void fill(double *out, int64_t frame, int count) const;
};

std::shared_ptr<const Signal> constant_signal(double value);
// amplitude * sin(2 pi (frequency * t + phase)), t in seconds, phase in periods.
std::shared_ptr<const Signal> sine_signal(double frequency, double amplitude, double phase, double rate);
// Periodic shapes of the same argument as the sine: a ramp rising from
// -amplitude to amplitude over each period, or a square wave at amplitude
// for the first half of each period and -amplitude for the second.
enum class Shape { ramp, square };
std::shared_ptr<const Signal> shape_signal(Shape shape, double frequency, double amplitude, double phase, double rate);
// signal * scale + offset, either left out when not given.
std::shared_ptr<const Signal> scaled_signal(std::shared_ptr<const Signal> signal, std::optional<double> scale,
                                            std::optional<double> offset);
// Uniform white noise in [-amplitude, amplitude), the same for the same seed.
std::shared_ptr<const Signal> noise_signal(double amplitude, uint64_t seed);
// One value per frame, the last one held.
std::shared_ptr<const Signal> values_signal(std::vector<double> values);
// Each value held for hold frames, the last one for ever.
std::shared_ptr<const Signal> steps_signal(int64_t hold, std::vector<double> values);
// Recorded samples, one per frame, silence after the end.
std::shared_ptr<const Signal> samples_signal(std::vector<double> samples);

// A number as a score writes it: decimal, with an exponent or not, or nan,
// inf, -inf. Nothing when the word is anything else.
std::optional<double> parse_number(std::string_view word);

struct ChannelSamples {
    std::vector<double> samples;
    double rate = 0.0;   // the file's sample rate, 0 when the file has none
    std::string warning; // what is wrong with the file that does not stop the render, or ""
};

// The frames of one channel of a sound file: .txt (one number a line),
// .f64 (little-endian doubles) or, where the build has libsndfile, any file
// it reads. Only as much is read as frames frames at rate need, with what a
// conversion from the file's rate needs around them; a file at no rate is
// taken to be at rate. Throws std::runtime_error saying what is wrong.
ChannelSamples read_channel(const std::string &path, int channel, int64_t frames, double rate);

// Frames of input at from that a conversion to frames frames at to reads.
int64_t frames_to_convert(int64_t frames, double from, double to);

// Whether this build converts sample rates (with libsamplerate).
bool can_resample();
// samples at rate from, converted to rate to with libsamplerate's best sinc
// converter (in single precision, as the library works). Throws
// std::runtime_error when the conversion fails or the build cannot convert.
std::vector<double> resample(const std::vector<double> &samples, double from, double to);

} // namespace render
