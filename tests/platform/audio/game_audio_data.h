// The game's own sounds and songs as this build generated them, for the tests that play them:
// the files of a kind, and the 16-bit PCM samples of a generated WAV file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"

namespace fixtures {

// The generated files of `folder` ("sounds", "music") ending in `extension`, sorted; none when
// the game's data is not built.
inline std::vector<std::filesystem::path> generatedGameFiles(const char* folder, const char* extension) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(PELMO_BINARY_DIR) / "generated" / "Pelmo" / folder, ec))
        if (e.path().extension() == extension) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// Null for anything but plain 16-bit PCM, mono or stereo.
inline std::shared_ptr<const platform::PcmSamples> readWav16(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return nullptr;
    uint32_t channels = 0, rate = 0, bits = 0;
    for (size_t at = 12; at + 8 <= s.size();) {
        const uint32_t size = le(s, at + 4, 4);
        const size_t body = at + 8;
        if (size > s.size() - body) return nullptr;
        if (s.compare(at, 4, "fmt ") == 0 && size >= 16) {
            if (le(s, body, 2) != 1) return nullptr;
            channels = le(s, body + 2, 2);
            rate = le(s, body + 4, 4);
            bits = le(s, body + 14, 2);
        } else if (s.compare(at, 4, "data") == 0 && bits == 16 && (channels == 1 || channels == 2)) {
            std::vector<int16_t> samples(size / 2);
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le(s, body + i * 2, 2));
            return std::make_shared<const platform::PcmSamples>(static_cast<int>(channels), rate, std::move(samples));
        }
        at = body + size + (size & 1);
    }
    return nullptr;
}

}  // namespace fixtures
