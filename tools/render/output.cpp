// Output files: plain text, raw doubles and, where the build has
// libsndfile, WAV.
#include "tools/render/output.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

void finish(std::FILE *f, const std::string &path)
{
    bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

void write_text(const std::string &path, const std::vector<double> &samples)
{
    std::FILE *f = open_binary(path);
    char line[40];
    for (double v : samples) {
        // Spelled out so that every platform writes the same text.
        if (std::isnan(v))
            std::fputs(std::signbit(v) ? "-nan\n" : "nan\n", f);
        else if (std::isinf(v))
            std::fputs(v > 0 ? "inf\n" : "-inf\n", f);
        else {
            std::snprintf(line, sizeof line, "%.17g\n", v);
            std::fputs(line, f);
        }
    }
    finish(f, path);
}

void write_doubles(const std::string &path, const std::vector<double> &samples)
{
    std::FILE *f = open_binary(path);
    unsigned char bytes[8];
    for (double v : samples) {
        uint64_t word = std::bit_cast<uint64_t>(v);
        for (int b = 0; b < 8; ++b) bytes[b] = static_cast<unsigned char>(word >> (8 * b));
        std::fwrite(bytes, 1, 8, f);
    }
    finish(f, path);
}

#ifdef LANEPICK_HAVE_SNDFILE
void write_wav(const std::string &path, const std::vector<double> &samples, double rate, SampleFormat format)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    int subtype = SF_FORMAT_FLOAT;
    switch (format) {
    case SampleFormat::f64: subtype = SF_FORMAT_DOUBLE; break;
    case SampleFormat::f32: subtype = SF_FORMAT_FLOAT; break;
    case SampleFormat::s24: subtype = SF_FORMAT_PCM_24; break;
    case SampleFormat::s16: subtype = SF_FORMAT_PCM_16; break;
    }
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // Integer samples beyond full scale are clipped rather than wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_count_t written = sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    std::string error = sf_strerror(file);
    int closed = sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size()) || closed != 0)
        throw std::runtime_error("cannot write " + path + ": " + error);
}
#endif

} // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target))
{
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    temp_ = target_ + ".partial-" + std::to_string(ticks % 1000000007);
}

PendingFile::~PendingFile()
{
    if (committed_) return;
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
}

void PendingFile::commit()
{
    std::error_code error;
    std::filesystem::rename(temp_, target_, error);
    if (error) {
        // Some platforms will not rename onto an existing file.
        std::filesystem::remove(target_, error);
        std::filesystem::rename(temp_, target_, error);
    }
    if (error) throw std::runtime_error("cannot move " + temp_ + " to " + target_ + ": " + error.message());
    committed_ = true;
}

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

void write_samples(const std::string &path, const std::string &kind, const std::vector<double> &samples, double rate,
                   SampleFormat format)
{
    if (kind == ".txt") return write_text(path, samples);
    if (kind == ".f64") return write_doubles(path, samples);
#ifdef LANEPICK_HAVE_SNDFILE
    if (kind == ".wav") return write_wav(path, samples, rate, format);
#else
    (void)rate;
    (void)format;
#endif
    throw std::runtime_error("cannot write " + path + ": this build has no " + kind + " output");
}

} // namespace render
