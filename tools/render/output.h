// Writing what a render produced. Every file is written under a temporary
// name beside its target, and the targets are replaced together once all of
// a command's files are complete, or not at all, so that a failed command
// leaves nothing that looks finished and every older output as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {

enum class SampleFormat { f64, f32, s24, s16 };

// The files of one command. add() names where to write a target; commit()
// puts every target in place; destroyed uncommitted, it removes what was
// written under the temporary names.
class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;

    // The temporary file to write for target, beside the file a target
    // that is a symbolic link leads to, which is the one written.
    const std::string &add(const std::string &target);
    // Replaces the targets, all or none. Only a regular file is ever
    // replaced. Another lanepick-render putting files in the same folders
    // in place meanwhile waits until this is done. Throws
    // std::runtime_error saying what stood in the way.
    void commit();
    std::vector<std::string> targets() const;

private:
    struct Item {
        std::string target; // as named
        std::string path;   // the file written: target, or where its links lead
        std::string temp, previous;
        bool set_aside = false; // an older target renamed to previous
        bool placed = false;    // temp renamed to target
    };
    void roll_back();
    std::vector<std::unique_ptr<Item>> items_;
    bool committed_ = false;
};

// The file that writing path writes: path, or where the symbolic links at
// path lead (each relative to the folder of its link).
std::string written_path(const std::string &path);

// What keeps a file from being written at path, in plain words, or "" when
// nothing does: a missing or unwritable folder, or something other than a
// regular file standing at the path. what names the file ("the output").
std::string output_path_problem(const std::string &path, const std::string &what);

// Whether this build can write files of kind (an ending output_kind gives).
bool can_write(const std::string &kind);

// Whether kind (an ending output_kind gives) is a sound file's, written
// through libsndfile in a --format.
bool is_sound_file(const std::string &kind);
bool can_write_wav();

// The sample format of an output of kind that --format does not name: s24
// for .flac, which holds no floats, f32 for the others.
SampleFormat default_format(const std::string &kind);

#ifdef LANEPICK_HAVE_SNDFILE
// libsndfile's format for an output of kind in format, of frames frames: for
// a .wav the extensible header for floats, which readers expect of them, the
// plain one for integers, and RF64 when a WAV's sizes cannot hold the file.
int sound_file_format(const std::string &kind, SampleFormat format, int64_t frames);
#endif

// Whether a .wav of frames frames in format is written as RF64: past 4 GiB,
// where the 32-bit sizes of a WAV end.
bool large_wav(SampleFormat format, int64_t frames);

// What keeps a sound file output (.wav, .aiff, .flac) of kind in format at
// rate, of frames frames, from being written, said of name; "" when
// nothing does, and for other kinds.
std::string sound_file_problem(const std::string &kind, double rate, SampleFormat format, int64_t frames,
                               const std::string &name);

// Samples written to a file as they come, in the form its ending names:
// .wav, .aiff or .flac (with format), .txt (one %.17g sample a line) or .f64
// (little-endian doubles). Throws std::runtime_error saying what went wrong.
class SampleWriter {
public:
    virtual ~SampleWriter() = default;
    void write(const double *samples, size_t count);
    // Finishes the file; throws when anything written did not reach it.
    virtual void close() = 0;

    double peak() const { return peak_; }            // the largest finite magnitude
    int64_t clipped() const { return clipped_; }     // finite samples beyond full scale, for integer formats
    bool clips() const { return clips_; }            // whether the format clips at full scale
    int64_t nonfinite() const { return nonfinite_; } // NaN and infinite samples, as written
    int64_t first_nonfinite() const { return first_nonfinite_; } // its frame, -1 when there is none
    int64_t written() const { return written_; }                 // frames so far

    // What was written, in one line: the peak level, the samples clipped for
    // an integer format, and the non-finite samples and where the first is.
    std::string summary(double rate) const;
    // What the non-finite samples became in an integer format, and which
    // samples became infinite in a 32-bit float one, or "".
    std::string nonfinite_warning(double rate) const;

protected:
    virtual void put(const double *samples, size_t count) = 0;
    // What storing samples in format means for clips_ and single_.
    void take_format(SampleFormat format)
    {
        clips_ = format == SampleFormat::s24 || format == SampleFormat::s16;
        single_ = format == SampleFormat::f32;
    }
    bool clips_ = false;
    bool single_ = false; // whether samples are stored as 32-bit floats

private:
    double peak_ = 0.0;
    int64_t clipped_ = 0;
    int64_t written_ = 0; // frames so far
    int64_t nonfinite_ = 0, first_nonfinite_ = -1;
    int64_t overflowed_ = 0, first_overflowed_ = -1; // finite samples past the range of 32-bit floats
    std::vector<double> finite_;                     // samples with the non-finite ones made 0, for integer formats
};

// Writes path, calling it name in messages.
std::unique_ptr<SampleWriter> open_samples(const std::string &path, const std::string &name, const std::string &kind,
                                           double rate, SampleFormat format, int64_t frames);

// A writer of standard output, for "-o -", in the same bytes as a file of
// that kind. A .wav starts with its final header, for a render of exactly
// frames frames, so that it needs no seeking and can feed a pipe.
std::unique_ptr<SampleWriter> open_standard_output(const std::string &kind, double rate, SampleFormat format,
                                                   int64_t frames);

// Whether the file at path looks written by lanepick-render: a .wav that
// names it as its software, a .txt of one number a line.
bool written_by_renderer(const std::string &path);

// The ending of a file name that selects its kind: ".wav", ".aiff" (for
// ".aif" too), ".flac", ".txt", ".f64", or "".
std::string output_kind(const std::string &path);

} // namespace render
