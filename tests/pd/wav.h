// The WAV files that Pd's soundfiler writes with "-bytes 4" or, in
// double-precision Pd, "-bytes 8", read back as float32 or float64 samples,
// for the Pd suites.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files.h"

namespace lanepick_test {

inline uint32_t get32(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}

// The bytes of the data chunk; none if the file is not a WAV file.
inline std::string wav_data(const std::filesystem::path &path)
{
    const std::string s = slurp(path);
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return {};
    for (size_t at = 12; at + 8 <= s.size();) {
        const uint32_t size = get32(s, at + 4);
        if (s.compare(at, 4, "data") == 0) return s.substr(at + 8, std::min<size_t>(size, s.size() - at - 8));
        at += 8 + size + (size & 1);
    }
    return {};
}

// The samples of the data chunk (written with "-bytes 4"); none if the file
// is not a WAV file.
inline std::vector<float> read_wav(const std::filesystem::path &path)
{
    const std::string data = wav_data(path);
    std::vector<float> samples(data.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t bits = get32(data, 4 * i);
        std::memcpy(&samples[i], &bits, 4);
    }
    return samples;
}

// The same for the 64-bit floats that double-precision Pd writes with
// "-bytes 8".
inline std::vector<double> read_wav64(const std::filesystem::path &path)
{
    const std::string data = wav_data(path);
    std::vector<double> samples(data.size() / 8);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint64_t bits = get32(data, 8 * i) | static_cast<uint64_t>(get32(data, 8 * i + 4)) << 32;
        std::memcpy(&samples[i], &bits, 8);
    }
    return samples;
}

} // namespace lanepick_test
