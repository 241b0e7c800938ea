// Small WAV and MIDI files made in code for the sound and music tests, and RMS of mixed output.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

inline void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

inline void putBE32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

inline std::string chunk(const char* id, const std::string& body) {
    std::string s(id, 4);
    put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() & 1) s += '\0';
    return s;
}

inline std::string fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string f;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * align);
    put16(f, align);
    put16(f, bits);
    put16(f, 0);  // extra size
    return f;
}

// The sub-format bytes after the format tag that every tag-based sub-format shares.
inline const std::string kSubFormatTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

// The extensible format chunk (tag 0xFFFE): the plain fields, extra size (22), valid bits, channel
// mask and a sub-format made of `subTag` and `tail`.
inline std::string extensibleBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subTag,
                                  const std::string& tail = kSubFormatTail, uint16_t extra = 22) {
    std::string f = fmtBody(0xFFFE, channels, rate, bits).substr(0, 16);
    put16(f, extra);
    put16(f, bits);
    put32(f, channels == 2 ? 3u : 4u);  // front left and right, or front centre
    put16(f, subTag);
    return f + tail;
}

// A RIFF WAVE file of the given chunks (the form size counts them all).
inline std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

// 16-bit PCM samples (channels interleaved) as a WAV file.
inline std::string wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    std::string data;
    for (int16_t v : samples) put16(data, static_cast<uint16_t>(v));
    return riff(chunk("fmt ", fmtBody(1, channels, rate, 16)) + chunk("data", data));
}

// A mono sine of `frames` frames at `hz` and `amplitude`.
inline std::vector<int16_t> sine(uint32_t rate, double hz, double amplitude, size_t frames) {
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
    return out;
}

// Root mean square of one channel of interleaved stereo, in sample units.
inline double rms(const std::vector<int16_t>& stereo, int channel, size_t from = 0) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from * 2 + channel; i < stereo.size(); i += 2, ++n) sum += double(stereo[i]) * stereo[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

inline void putVarLen(std::string& s, uint32_t v) {
    char bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<char>(v & 0x7F);
        v >>= 7;
    } while (v);
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>(bytes[i] | (i ? 0x80 : 0));
}

// A format-0 Standard MIDI File around one track's events.
inline std::string smf(const std::string& track, uint16_t division = 480) {
    std::string s = "MThd";
    putBE32(s, 6);
    s += std::string("\x00\x00\x00\x01", 4);
    s += static_cast<char>(division >> 8);
    s += static_cast<char>(division & 0xFF);
    s += "MTrk";
    putBE32(s, static_cast<uint32_t>(track.size()));
    return s + track;
}

struct Note {
    uint32_t delta;  // ticks since the previous event
    uint8_t key;
    uint32_t length;  // ticks held
};

// A format-0 song on channel 0 (piano) at `microsPerQuarter`, `division` ticks a quarter: each note
// starts `delta` after the previous one ended.
inline std::string midiSong(const std::vector<Note>& notes, uint32_t microsPerQuarter = 500000,
                            uint16_t division = 480) {
    std::string track;
    putVarLen(track, 0);
    track += "\xFF\x51\x03";
    track += static_cast<char>(microsPerQuarter >> 16);
    track += static_cast<char>(microsPerQuarter >> 8);
    track += static_cast<char>(microsPerQuarter);
    putVarLen(track, 0);
    track += std::string("\xC0\x00", 2);
    for (const Note& n : notes) {
        putVarLen(track, n.delta);
        track += '\x90';
        track += static_cast<char>(n.key);
        track += '\x64';
        putVarLen(track, n.length);
        track += '\x80';
        track += static_cast<char>(n.key);
        track += '\x40';
    }
    putVarLen(track, 0);
    track += std::string("\xFF\x2F\x00", 3);
    return smf(track, division);
}

}  // namespace fixtures
