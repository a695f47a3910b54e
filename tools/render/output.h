// Writing what a render produced. Every file is written under a temporary
// name beside its target and renamed only once all of a command's files are
// complete, so that a failed command leaves nothing that looks finished.
#pragma once

#include <string>
#include <vector>

namespace render {

enum class SampleFormat { f64, f32, s24, s16 };

// A file being written: temp() is where to write, commit() puts it in place;
// destroyed uncommitted, it removes what was written.
class PendingFile {
public:
    explicit PendingFile(std::string target);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    const std::string &temp() const { return temp_; }
    const std::string &target() const { return target_; }
    void commit(); // throws std::runtime_error when the rename fails

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

// Whether this build can write .wav files.
bool can_write_wav();

// Writes samples to path in the form its ending names: .wav (with format),
// .txt (one %.17g sample a line) or .f64 (little-endian doubles). Throws
// std::runtime_error saying what went wrong.
void write_samples(const std::string &path, const std::string &kind, const std::vector<double> &samples, double rate,
                   SampleFormat format);

// The ending of a file name that selects its kind: ".wav", ".txt", ".f64", or "".
std::string output_kind(const std::string &path);

} // namespace render
