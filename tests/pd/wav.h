// The WAV files that Pd's soundfiler writes with "-bytes 4", read back as
// float32 samples, for the Pd suites.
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

// The samples of the data chunk; none if the file is not a WAV file.
inline std::vector<float> read_wav(const std::filesystem::path &path)
{
    const std::string s = slurp(path);
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return {};
    for (size_t at = 12; at + 8 <= s.size();) {
        const uint32_t size = get32(s, at + 4);
        if (s.compare(at, 4, "data") == 0) {
            std::vector<float> samples(std::min<size_t>(size, s.size() - at - 8) / 4);
            for (size_t i = 0; i < samples.size(); ++i) {
                const uint32_t bits = get32(s, at + 8 + 4 * i);
                std::memcpy(&samples[i], &bits, 4);
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace lanepick_test
