// Output files: plain text, raw doubles and, where the build has
// libsndfile, WAV.
#include "tools/render/output.h"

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
#include <memory>
#include <stdexcept>
#include <system_error>

#ifdef LANEPICK_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace render {

namespace {

std::FILE *open_binary(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    return f;
}

// A stdio file that takes bytes; close() reports any error on the way.
class FileWriter : public SampleWriter {
public:
    explicit FileWriter(const std::string &path) : path_(path), file_(open_binary(path)) {}
    ~FileWriter() override
    {
        if (file_ != nullptr) std::fclose(file_);
    }
    void close() override
    {
        bool failed = std::ferror(file_) != 0;
        int closed = std::fclose(file_);
        file_ = nullptr;
        if (closed != 0 || failed) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    }

protected:
    std::string path_;
    std::FILE *file_;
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
constexpr const char *software = "lanepick-render";

class WavWriter : public SampleWriter {
public:
    WavWriter(const std::string &path, double rate, SampleFormat format) : path_(path)
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = 1;
        clips_ = format == SampleFormat::s24 || format == SampleFormat::s16;
        info.format = wav_file_format(format);
        file_ = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file_ == nullptr) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
        // The PEAK chunk of float files carries the time of writing: without
        // it the same score gives the same bytes.
        sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
        // Names the writer, so that a later run knows the file is its own to replace.
        sf_set_string(file_, SF_STR_SOFTWARE, software);
        // Integer samples beyond full scale are clipped rather than wrapped.
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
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
    }

protected:
    void put(const double *samples, size_t count) override
    {
        sf_count_t n = static_cast<sf_count_t>(count);
        if (sf_writef_double(file_, samples, n) != n) failed_ = true;
    }

private:
    std::string path_;
    SNDFILE *file_ = nullptr;
    bool failed_ = false;
};
#endif

std::string seconds_text(int64_t frame, double rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s (frame %" PRId64 ")", static_cast<double>(frame) / rate, frame);
    return text;
}

std::string unique_suffix()
{
    static int count = 0;
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(ticks % 1000000007) + "-" + std::to_string(++count);
}

} // namespace

void SampleWriter::write(const double *samples, size_t count)
{
    bool all_finite = true;
    for (size_t i = 0; i < count; ++i) {
        const double m = std::fabs(samples[i]);
        if (!std::isfinite(m)) {
            if (nonfinite_++ == 0) first_nonfinite_ = written_ + static_cast<int64_t>(i);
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
    if (!clips_ || nonfinite_ == 0) return "";
    return "warning: the output has " + std::to_string(nonfinite_) +
           " non-finite sample(s) (NaN or infinite), the first at " + seconds_text(first_nonfinite_, rate) +
           "; an integer format has no such values, so they are written as 0";
}

std::unique_ptr<SampleWriter> open_samples(const std::string &path, const std::string &kind, double rate,
                                           SampleFormat format)
{
    if (kind == ".txt") return std::make_unique<TextWriter>(path);
    if (kind == ".f64") return std::make_unique<DoublesWriter>(path);
#ifdef LANEPICK_HAVE_SNDFILE
    if (kind == ".wav") return std::make_unique<WavWriter>(path, rate, format);
#else
    (void)rate;
    (void)format;
#endif
    throw std::runtime_error("cannot write " + path + ": this build has no " + kind + " output");
}

OutputSet::~OutputSet()
{
    std::error_code ignored;
    for (const auto &item : items_)
        if (!item->placed) std::filesystem::remove(item->temp, ignored);
}

const std::string &OutputSet::add(const std::string &target)
{
    auto item = std::make_unique<Item>();
    item->target = target;
    item->temp = target + ".partial-" + unique_suffix();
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
            std::filesystem::rename(item->target, item->temp, ignored);
            item->placed = false;
        }
        if (item->set_aside) std::filesystem::rename(item->previous, item->target, ignored);
        item->set_aside = false;
    }
}

void OutputSet::commit()
{
    for (const auto &item : items_) {
        std::string problem = output_path_problem(item->target, item->target);
        if (!problem.empty()) throw std::runtime_error(problem);
    }
    // Older targets are set aside first, so that the new files are renamed
    // onto nothing (which every platform allows) and can be taken back.
    for (const auto &item : items_) {
        std::error_code error;
        if (!std::filesystem::exists(item->target, error)) continue;
        item->previous = item->target + ".previous-" + unique_suffix();
        std::filesystem::rename(item->target, item->previous, error);
        if (error) {
            roll_back();
            throw std::runtime_error("cannot replace " + item->target + ": " + error.message());
        }
        item->set_aside = true;
    }
    for (const auto &item : items_) {
        std::error_code error;
        std::filesystem::rename(item->temp, item->target, error);
        if (error) {
            roll_back();
            throw std::runtime_error("cannot write " + item->target + ": " + error.message());
        }
        item->placed = true;
    }
    std::error_code ignored;
    for (const auto &item : items_)
        if (item->set_aside) std::filesystem::remove(item->previous, ignored);
    committed_ = true;
}

std::string output_path_problem(const std::string &path, const std::string &what)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) return what + " is a folder; only a regular file there would be replaced";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return what + " is not a regular file; only a regular file there would be replaced";
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const fs::file_status folder_status = fs::status(folder, error);
    if (!fs::exists(folder_status)) return "the folder " + folder.string() + " for " + what + " does not exist";
    if (!fs::is_directory(folder_status)) return folder.string() + ", the folder for " + what + ", is not a folder";
    // Whether the folder takes a new file is only known by making one.
    const std::string probe = (folder / (".lanepick-render-probe-" + unique_suffix())).string();
    std::FILE *f = std::fopen(probe.c_str(), "wb");
    if (f == nullptr)
        return "cannot write in the folder " + folder.string() + " for " + what + ": " + std::strerror(errno);
    std::fclose(f);
    fs::remove(probe, error);
    return "";
}

bool written_by_renderer(const std::string &path)
{
    const std::string kind = output_kind(path);
    if (kind == ".txt") {
        std::FILE *f = std::fopen(path.c_str(), "rb");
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
        SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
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
int wav_file_format(SampleFormat format)
{
    switch (format) {
    case SampleFormat::f64: return SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE;
    case SampleFormat::f32: return SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    case SampleFormat::s24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case SampleFormat::s16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    return SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
}
#endif

bool can_write_wav()
{
#ifdef LANEPICK_HAVE_SNDFILE
    return true;
#else
    return false;
#endif
}

std::string output_kind(const std::string &path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wav" || ext == ".txt" || ext == ".f64") return ext;
    return "";
}

} // namespace render
