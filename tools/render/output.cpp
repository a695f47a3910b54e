// Output files: plain text, raw doubles and, where the build has
// libsndfile, .wav, .aiff and .flac; a .wav to standard output is
// wav_stream.cpp's.
#include "tools/render/output.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "tools/render/errors.h"
#include "tools/render/platform.h"
#include "tools/render/sound_file.h"
#include "tools/render/test_hooks.h"
#include "tools/render/wav_stream.h"

namespace render {

namespace {

// Messages name the target, never the temporary file written for it.
std::FILE *open_binary(const std::string &path, const std::string &name)
{
    std::FILE *f = open_file(path, "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + name + ": " + error_text(errno));
    return f;
}

// A stdio file that takes bytes; close() reports any error on the way.
// Standard output is flushed at the end, not closed.
class FileWriter : public SampleWriter {
public:
    FileWriter(const std::string &path, const std::string &name) : path_(name), file_(open_binary(path, name)) {}
    explicit FileWriter(std::FILE *shared) : path_("standard output"), file_(shared), owned_(false) {}
    ~FileWriter() override
    {
        if (file_ != nullptr && owned_) std::fclose(file_);
    }
    void close() override
    {
        int closed = std::fflush(file_);
        bool failed = std::ferror(file_) != 0;
        if (owned_) closed |= std::fclose(file_);
        file_ = nullptr;
        if (closed != 0 || failed) throw std::runtime_error("cannot write " + path_ + ": " + error_text(errno));
    }

protected:
    std::string path_;
    std::FILE *file_;
    bool owned_ = true;
};

class TextWriter : public FileWriter {
public:
    using FileWriter::FileWriter;

protected:
    void put(const double *samples, size_t count) override
    {
        char line[40];
        for (size_t i = 0; i < count; ++i) {
            const double v = samples[i];
            // Spelled out so that every platform writes the same text.
            if (std::isnan(v))
                std::fputs(std::signbit(v) ? "-nan\n" : "nan\n", file_);
            else if (std::isinf(v))
                std::fputs(v > 0 ? "inf\n" : "-inf\n", file_);
            else {
                std::snprintf(line, sizeof line, "%.17g\n", v);
                std::fputs(line, file_);
            }
        }
    }
};

class DoublesWriter : public FileWriter {
public:
    using FileWriter::FileWriter;

protected:
    void put(const double *samples, size_t count) override
    {
        bytes_.resize(8 * count);
        for (size_t i = 0; i < count; ++i) {
            uint64_t word = std::bit_cast<uint64_t>(samples[i]);
            for (int b = 0; b < 8; ++b) bytes_[8 * i + b] = static_cast<unsigned char>(word >> (8 * b));
        }
        std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
    }

private:
    std::vector<unsigned char> bytes_;
};

#ifdef LANEPICK_HAVE_SNDFILE
// Moves to offset of a file that may be past 2 GiB.
int seek_to(std::FILE *file, int64_t offset)
{
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// A file on disk written through the virtual I/O, so that its PEAK chunk is
// blanked as that of the one streamed to standard output is.
class BlankedPeakFile : public VirtualFile {
public:
    BlankedPeakFile(const std::string &path, const std::string &name) : path_(name), file_(open_binary(path, name)) {}
    ~BlankedPeakFile() override
    {
        if (file_ != nullptr) std::fclose(file_);
    }
    SF_VIRTUAL_IO io() const { return device(); }
    // Closes the file; throws when anything written did not reach it.
    void finish()
    {
        const bool failed = failed_ || std::fflush(file_) != 0 || std::ferror(file_) != 0;
        const int closed = std::fclose(file_);
        file_ = nullptr;
        if (failed || closed != 0) throw std::runtime_error("cannot write " + path_ + ": " + error_text(errno));
    }

private:
    void take(const char *data, int64_t count) override
    {
        std::vector<char> header;
        data = without_peak(data, count, position_, header);
        const auto n = static_cast<size_t>(count);
        if ((position_ != at_ && seek_to(file_, position_) != 0) || std::fwrite(data, 1, n, file_) != n) failed_ = true;
        at_ = position_ + count;
    }

    std::string path_;
    std::FILE *file_;
    int64_t at_ = 0; // where the file stands
    bool failed_ = false;
};

class WavWriter : public SampleWriter {
public:
    WavWriter(const std::string &path, const std::string &name, double rate, SampleFormat format, int file_format)
        : path_(name)
    {
        take_format(format);
        if ((file_format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RF64) {
            file_ = open_wav({name, path}, rate, file_format);
            return;
        }
        device_ = std::make_unique<BlankedPeakFile>(path, name);
        SF_VIRTUAL_IO io = device_->io();
        file_ = open_wav({name, "", &io, static_cast<VirtualFile *>(device_.get())}, rate, file_format);
    }
    ~WavWriter() override
    {
        if (file_ != nullptr) sf_close(file_);
    }
    void close() override
    {
        std::string error = sf_strerror(file_);
        int closed = sf_close(file_);
        file_ = nullptr;
        if (failed_ || closed != 0) throw std::runtime_error("cannot write " + path_ + ": " + error);
        if (device_) device_->finish();
    }

protected:
    void put(const double *samples, size_t count) override
    {
        sf_count_t n = static_cast<sf_count_t>(count);
        if (sf_writef_double(file_, samples, n) != n) failed_ = true;
    }

private:
    std::string path_;
    std::unique_ptr<BlankedPeakFile> device_; // for RF64; otherwise libsndfile opens the path itself
    SNDFILE *file_ = nullptr;
    bool failed_ = false;
};

// A sound file of no frames, written nowhere: whether libsndfile takes the
// settings, and the bytes that are not samples.
class EmptyFile : public VirtualFile {
public:
    // The problem, said of name, or "".
    std::string open(const std::string &name, double rate, int file_format)
    {
        SF_VIRTUAL_IO io = device();
        try {
            sf_close(open_wav({name, "", &io, static_cast<VirtualFile *>(this)}, rate, file_format));
        } catch (const std::runtime_error &e) {
            return e.what();
        }
        return "";
    }
    int64_t length() const { return length_; }

private:
    void take(const char *, int64_t) override {}
};

// libsndfile's container for an output kind, as written with the plain
// headers of WAV, before any size is known.
int container_of(const std::string &kind, SampleFormat format)
{
    if (kind == ".aiff") return SF_FORMAT_AIFF;
    if (kind == ".flac") return SF_FORMAT_FLAC;
    // Floats in the extensible header, which readers expect of them.
    return format == SampleFormat::f64 || format == SampleFormat::f32 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV;
}

int encoding_of(SampleFormat format)
{
    switch (format) {
    case SampleFormat::f64: return SF_FORMAT_DOUBLE;
    case SampleFormat::f32: return SF_FORMAT_FLOAT;
    case SampleFormat::s24: return SF_FORMAT_PCM_24;
    case SampleFormat::s16: return SF_FORMAT_PCM_16;
    }
    return SF_FORMAT_FLOAT;
}

// The bytes of a file of kind holding frames frames, its header and the
// pad byte after an odd number of sample bytes included; -1 when it
// cannot be opened or is past any size.
int64_t file_size(const std::string &kind, SampleFormat format, int64_t frames)
{
    EmptyFile empty;
    if (!empty.open("", 48000.0, container_of(kind, format) | encoding_of(format)).empty()) return -1;
    if (frames > std::numeric_limits<int64_t>::max() / 16) return -1;
    const int64_t samples = frames * bytes_per_frame(format);
    return empty.length() + samples + samples % 2;
}

// The most that the size fields of a .wav (after "RIFF") and of an .aiff
// (after "FORM", a signed number) can hold; a test may lower both.
int64_t size_field_limit(const std::string &kind)
{
    return test_number("LANEPICK_RENDER_TEST_SIZE_LIMIT", kind == ".aiff" ? 0x7fffffff : 0xffffffff);
}

// Whether a file of kind in format holding frames frames exceeds what its size fields hold.
bool past_size_fields(const std::string &kind, SampleFormat format, int64_t frames)
{
    const int64_t size = file_size(kind, format, frames);
    return size < 0 || size - 8 > size_field_limit(kind);
}
#endif

std::string seconds_text(int64_t frame, double rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s (frame %" PRId64 ")", static_cast<double>(frame) / rate, frame);
    return text;
}

// The folder a file at path is in ("." for a bare name).
std::filesystem::path folder_of(const std::string &path)
{
    std::filesystem::path folder = to_path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string unique_suffix()
{
    static int count = 0;
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(ticks % 1000000007) + "-" + std::to_string(++count);
}

} // namespace

// The smallest magnitude that a double rounds to infinity as a 32-bit float:
// halfway between the largest float and 2^128.
constexpr double float_overflow = 0x1.ffffffp127;

void SampleWriter::write(const double *samples, size_t count)
{
    bool all_finite = true;
    for (size_t i = 0; i < count; ++i) {
        const double m = std::fabs(samples[i]);
        const int64_t frame = written_ + static_cast<int64_t>(i);
        if (single_ && std::isfinite(m) && m >= float_overflow && overflowed_++ == 0) first_overflowed_ = frame;
        if (!std::isfinite(m) || (single_ && m >= float_overflow)) {
            if (nonfinite_++ == 0) first_nonfinite_ = frame;
            all_finite = false;
            continue;
        }
        if (m > peak_) peak_ = m;
        if (clips_ && m > 1.0) ++clipped_;
    }
    written_ += static_cast<int64_t>(count);
    // An integer has no NaN or infinity: silence is the one value that
    // stands for neither a level nor a sign.
    if (clips_ && !all_finite) {
        finite_.assign(samples, samples + count);
        for (double &v : finite_)
            if (!std::isfinite(v)) v = 0.0;
        samples = finite_.data();
    }
    put(samples, count);
}

std::string SampleWriter::summary(double rate) const
{
    char text[64];
    if (peak_ > 0.0)
        std::snprintf(text, sizeof text, "peak %.6g (%.2f dBFS)", peak_, 20.0 * std::log10(peak_));
    else
        std::snprintf(text, sizeof text, "peak 0 (-inf dBFS)");
    std::string line = text;
    if (clips_) line += ", " + std::to_string(clipped_) + " sample(s) clipped";
    if (nonfinite_ > 0)
        line += ", " + std::to_string(nonfinite_) + " non-finite sample(s), the first at " +
                seconds_text(first_nonfinite_, rate);
    return line;
}

std::string SampleWriter::nonfinite_warning(double rate) const
{
    if (overflowed_ > 0)
        return "warning: the output has " + std::to_string(overflowed_) +
               " sample(s) beyond the range of 32-bit floats, the first at " + seconds_text(first_overflowed_, rate) +
               "; f32 has no such values, so they are written as infinite";
    if (!clips_ || nonfinite_ == 0) return "";
    return "warning: the output has " + std::to_string(nonfinite_) +
           " non-finite sample(s) (NaN or infinite), the first at " + seconds_text(first_nonfinite_, rate) +
           "; an integer format has no such values, so they are written as 0";
}

std::unique_ptr<SampleWriter> open_samples(const std::string &path, const std::string &name, const std::string &kind,
                                           double rate, SampleFormat format, int64_t frames)
{
    if (kind == ".txt") return std::make_unique<TextWriter>(path, name);
    if (kind == ".f64") return std::make_unique<DoublesWriter>(path, name);
#ifdef LANEPICK_HAVE_SNDFILE
    if (can_write(kind))
        return std::make_unique<WavWriter>(path, name, rate, format, sound_file_format(kind, format, frames));
#else
    (void)rate;
    (void)format;
    (void)frames;
#endif
    throw std::runtime_error("cannot write " + name + ": this build has no " + kind + " output");
}

std::unique_ptr<SampleWriter> open_standard_output(const std::string &kind, double rate, SampleFormat format,
                                                   int64_t frames)
{
    if (kind == ".txt") return std::make_unique<TextWriter>(stdout);
    if (kind == ".f64") return std::make_unique<DoublesWriter>(stdout);
#ifdef LANEPICK_HAVE_SNDFILE
    if (kind == ".wav") return open_wav_stream(rate, format, frames);
#else
    (void)rate;
    (void)format;
    (void)frames;
#endif
    throw std::runtime_error("cannot write standard output: this build has no " + kind + " output");
}

OutputSet::~OutputSet()
{
    std::error_code ignored;
    for (const auto &item : items_) {
        if (!item->placed) std::filesystem::remove(to_path(item->temp), ignored);
        keep_when_interrupted(item->temp);
    }
}

const std::string &OutputSet::add(const std::string &target)
{
    auto item = std::make_unique<Item>();
    item->target = target;
    item->path = written_path(target);
    item->temp = item->path + ".partial-" + unique_suffix();
    remove_when_interrupted(item->temp);
    items_.push_back(std::move(item));
    return items_.back()->temp;
}

std::vector<std::string> OutputSet::targets() const
{
    std::vector<std::string> names;
    for (const auto &item : items_) names.push_back(item->target);
    return names;
}

void OutputSet::roll_back()
{
    std::error_code ignored;
    for (const auto &item : items_) {
        if (item->placed) {
            std::filesystem::rename(to_path(item->path), to_path(item->temp), ignored);
            item->placed = false;
        }
        if (item->set_aside) std::filesystem::rename(to_path(item->previous), to_path(item->path), ignored);
        item->set_aside = false;
    }
}

void OutputSet::commit()
{
    std::vector<std::string> folders;
    for (const auto &item : items_) folders.push_back(folder_of(item->path).string());
    // Taken before signals are held, so that a command waiting here can still be stopped.
    FolderLocks locked(folders);
    for (const auto &item : items_) {
        std::string problem = output_path_problem(item->target, item->target);
        if (!problem.empty()) throw std::runtime_error(problem);
    }
    // A signal now would leave older targets set aside.
    InterruptsHeld held;
    // Older targets are set aside first, so that the new files are renamed
    // onto nothing (which every platform allows) and can be taken back.
    for (const auto &item : items_) {
        std::error_code error;
        if (!std::filesystem::exists(to_path(item->path), error)) continue;
        item->previous = item->path + ".previous-" + unique_suffix();
        std::filesystem::rename(to_path(item->path), to_path(item->previous), error);
        if (error) {
            roll_back();
            throw std::runtime_error("cannot replace " + item->target + ": " + error.message());
        }
        item->set_aside = true;
    }
    for (const auto &item : items_) {
        std::error_code error;
        std::filesystem::rename(to_path(item->temp), to_path(item->path), error);
        if (error) {
            roll_back();
            throw std::runtime_error("cannot write " + item->target + ": " + error.message());
        }
        item->placed = true;
        if (item == items_.front()) test_stop("commit");
    }
    std::error_code ignored;
    for (const auto &item : items_)
        if (item->set_aside) std::filesystem::remove(to_path(item->previous), ignored);
    committed_ = true;
}

std::string written_path(const std::string &path)
{
    namespace fs = std::filesystem;
    fs::path at = to_path(path);
    // As many links as the system follows; past that, a loop, which
    // output_path_problem reports.
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) break;
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at.string();
}

std::string output_path_problem(const std::string &path, const std::string &what)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string written = written_path(path);
    const fs::file_status status = fs::status(to_path(written), error);
    if (error && error != std::errc::no_such_file_or_directory) return "cannot write " + what + ": " + error.message();
    if (fs::is_directory(status)) return what + " is a folder; only a regular file there would be replaced";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return what + " is not a regular file; only a regular file there would be replaced";
    const fs::path folder = folder_of(written);
    const fs::file_status folder_status = fs::status(folder, error);
    if (!fs::exists(folder_status)) return "the folder " + folder.string() + " for " + what + " does not exist";
    if (!fs::is_directory(folder_status)) return folder.string() + ", the folder for " + what + ", is not a folder";
    // Whether the folder takes a new file is only known by making one.
    const std::string probe = (folder / (".lanepick-render-probe-" + unique_suffix())).string();
    std::FILE *f = open_file(probe, "wb");
    if (f == nullptr)
        return "cannot write in the folder " + folder.string() + " for " + what + ": " + error_text(errno);
    std::fclose(f);
    fs::remove(to_path(probe), error);
    return "";
}

bool written_by_renderer(const std::string &path)
{
    const std::string kind = output_kind(path);
    if (kind == ".txt") {
        std::FILE *f = open_file(path, "rb");
        if (f == nullptr) return false;
        char line[64];
        bool numbers = true;
        while (numbers && std::fgets(line, sizeof line, f) != nullptr) {
            std::string word(line);
            if (!word.empty() && word.back() == '\n') word.pop_back();
            numbers = word == "nan" || word == "-nan" || word == "inf" || word == "-inf" ||
                      (!word.empty() && word.find_first_not_of("0123456789.eE+-") == std::string::npos);
        }
        std::fclose(f);
        return numbers;
    }
#ifdef LANEPICK_HAVE_SNDFILE
    if (kind == ".wav") {
        SF_INFO info{};
        SNDFILE *file = open_to_read(path, &info);
        if (file == nullptr) return false;
        const char *name = sf_get_string(file, SF_STR_SOFTWARE);
        // The library adds its own name and version after the one given.
        const bool ours = name != nullptr && std::strncmp(name, software, std::strlen(software)) == 0;
        sf_close(file);
        return ours;
    }
#endif
    return false;
}

#ifdef LANEPICK_HAVE_SNDFILE
int sound_file_format(const std::string &kind, SampleFormat format, int64_t frames)
{
    if (kind == ".wav" && past_size_fields(kind, format, frames)) return SF_FORMAT_RF64 | encoding_of(format);
    return container_of(kind, format) | encoding_of(format);
}
#endif

bool is_sound_file(const std::string &kind)
{
    return kind == ".wav" || kind == ".aiff" || kind == ".flac";
}

bool can_write(const std::string &kind)
{
    if (kind == ".txt" || kind == ".f64") return true;
#ifdef LANEPICK_HAVE_SNDFILE
    // libsndfile lists only the containers it was built with.
    const int wanted = kind == ".wav"    ? SF_FORMAT_WAV
                       : kind == ".aiff" ? SF_FORMAT_AIFF
                       : kind == ".flac" ? SF_FORMAT_FLAC
                                         : 0;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        if (wanted != 0 && info.format == wanted) return true;
    }
#endif
    return false;
}

bool can_write_wav()
{
    return can_write(".wav");
}

SampleFormat default_format(const std::string &kind)
{
    // FLAC holds no floats.
    return kind == ".flac" ? SampleFormat::s24 : SampleFormat::f32;
}

bool large_wav(SampleFormat format, int64_t frames)
{
#ifdef LANEPICK_HAVE_SNDFILE
    return past_size_fields(".wav", format, frames);
#else
    (void)format;
    (void)frames;
    return false;
#endif
}

std::string sound_file_problem(const std::string &kind, double rate, SampleFormat format, int64_t frames,
                               const std::string &name)
{
#ifdef LANEPICK_HAVE_SNDFILE
    if (!is_sound_file(kind)) return "";
    if (rate > 2147483647.0) return name + " needs a sample rate below 2^31 Hz";
    EmptyFile empty;
    std::string problem = empty.open(name, rate, sound_file_format(kind, format, frames));
    if (!problem.empty()) return problem;
    if (kind == ".aiff" && past_size_fields(kind, format, frames))
        return name + " would take " + std::to_string(file_size(kind, format, frames)) +
               " bytes; an .aiff holds at most " + std::to_string(size_field_limit(kind) + 8) +
               "; use .wav (RF64 past 4 GiB), .flac or .f64";
#else
    (void)kind;
    (void)rate;
    (void)format;
    (void)frames;
    (void)name;
#endif
    return "";
}

std::string output_kind(const std::string &path)
{
    std::string ext = to_path(path).extension().string();
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".aif") return ".aiff";
    if (ext == ".wav" || ext == ".aiff" || ext == ".flac" || ext == ".txt" || ext == ".f64") return ext;
    return "";
}

} // namespace render
