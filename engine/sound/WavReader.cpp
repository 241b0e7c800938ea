// The RIFF walker: every chunk header is checked against the bytes left before it is used, odd
// chunk sizes are followed by one pad byte, and a data chunk that claims more than the file holds
// is cut to what is there.
#include "engine/sound/WavReader.h"

#include <cstring>
#include <vector>

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The extensible header's sub-format for PCM: the format tag 1 in the first two bytes, then the
// fixed tail that every sub-format built on a format tag shares.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Format fields (16), extra size (2), valid bits (2), channel mask (4), sub-format (16).
constexpr uint32_t kExtensibleSize = 40;

// The format tag the samples really have: an extensible header names it in its sub-format.
bool effectiveTag(const uint8_t* p, uint32_t size, uint16_t tag, uint16_t* out) {
    if (tag != kTagExtensible) {
        *out = tag;
        return true;
    }
    if (size < kExtensibleSize || le16(p + 16) < kExtensibleSize - 18) return false;
    const uint8_t* sub = p + 24;
    if (std::memcmp(sub + 2, kSubFormatTail, sizeof kSubFormatTail) != 0) return false;
    *out = le16(sub);
    return true;
}

bool readFormat(const uint8_t* p, uint32_t size, WavFormat& f, std::string* why) {
    if (size < 16) return fail(why, "format chunk too short");
    f.formatTag = le16(p);
    f.channels = le16(p + 2);
    f.samplesPerSecond = le32(p + 4);
    f.averageBytesPerSecond = le32(p + 8);
    f.blockAlign = le16(p + 12);
    f.bitsPerSample = le16(p + 14);
    uint16_t tag = 0;
    if (!effectiveTag(p, size, f.formatTag, &tag)) return fail(why, "extensible format header too short or unknown");
    if (tag != kTagPcm) return fail(why, "not uncompressed PCM");
    if (f.channels != 1 && f.channels != 2) return fail(why, "not one or two channels");
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return fail(why, "not 8 or 16 bits per sample");
    if (f.samplesPerSecond == 0) return fail(why, "no sample rate");
    return true;
}

std::vector<int16_t> convert(const uint8_t* p, size_t bytes, const WavFormat& f) {
    std::vector<int16_t> out;
    if (f.bitsPerSample == 8) {
        out.resize(bytes);
        // 8-bit WAV samples are unsigned around 128.
        for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<int16_t>((p[i] - 128) * 256);
    } else {
        out.resize(bytes / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(le16(p + i * 2));
    }
    return out;
}

}  // namespace

std::shared_ptr<const platform::PcmSamples> readWav(const uint8_t* data, size_t size, WavFormat* format,
                                                    std::string* why) {
    WavFormat f;
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        fail(why, "not a RIFF WAVE file");
        return nullptr;
    }
    // The form's own size bounds the walk when it is smaller than the file.
    const uint64_t formEnd = 8 + static_cast<uint64_t>(le32(data + 4));
    const size_t end = formEnd < size ? static_cast<size_t>(formEnd) : size;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* header = data + pos;
        const uint32_t chunkSize = le32(header + 4);
        const size_t left = end - pos - 8;
        const uint8_t* body = header + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (chunkSize > left) {
                fail(why, "format chunk runs past the end");
                return nullptr;
            }
            if (!readFormat(body, chunkSize, f, why)) return nullptr;
            haveFormat = true;
            if (format) *format = f;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) {
                fail(why, "data chunk before the format chunk");
                return nullptr;
            }
            const size_t bytes = chunkSize < left ? chunkSize : left;
            return std::make_shared<const platform::PcmSamples>(f.channels, f.samplesPerSecond,
                                                                convert(body, bytes, f));
        }
        if (chunkSize > left) break;
        pos += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
    }
    fail(why, haveFormat ? "no data chunk" : "no format chunk");
    return nullptr;
}
