// Walks every track event by event (running status, meta and system-exclusive lengths) with each
// length checked against the bytes left, then turns the last tick into seconds over the tempo
// map. Header fields are big-endian, as the format has them.
#include "engine/music/MidiLength.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A variable-length quantity of at most four bytes.
bool readVarLen(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t b = *p++;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

bool skip(const uint8_t*& p, const uint8_t* end, uint32_t n) {
    if (static_cast<size_t>(end - p) < n) return false;
    p += n;
    return true;
}

// Answers the track's last tick; tempo changes are collected on the way.
bool walkTrack(const uint8_t* p, const uint8_t* end, uint64_t* lastTick, std::vector<TempoChange>& tempos) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta;
        if (!readVarLen(p, end, &delta)) return false;
        tick += delta;
        if (p >= end) return false;
        uint8_t status = *p;
        if (status & 0x80) {
            ++p;
        } else if (running) {
            status = running;  // running status: the byte read is already data
        } else {
            return false;
        }
        if (status == 0xFF) {
            if (p >= end) return false;
            const uint8_t type = *p++;
            uint32_t len;
            if (!readVarLen(p, end, &len) || static_cast<size_t>(end - p) < len) return false;
            if (type == 0x51 && len == 3)
                tempos.push_back({tick, (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2]});
            p += len;
            if (type == 0x2F) break;  // end of track
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!readVarLen(p, end, &len) || !skip(p, end, len)) return false;
        } else if (status >= 0x80 && status < 0xF0) {
            running = status;
            const uint32_t dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (!skip(p, end, dataBytes)) return false;
        } else {
            return false;  // system common messages do not belong in a file
        }
    }
    *lastTick = tick;
    return true;
}

}  // namespace

bool midiLengthSeconds(const uint8_t* data, size_t size, double* seconds) {
    *seconds = 0.0;
    if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
    const uint32_t headerSize = be32(data + 4);
    if (headerSize < 6 || headerSize > size - 8) return false;
    const uint16_t tracks = be16(data + 10);
    const uint16_t division = be16(data + 12);
    if (division == 0) return false;
    std::vector<TempoChange> tempos;
    uint64_t lastTick = 0;
    size_t pos = 8 + static_cast<size_t>(headerSize);
    // Chunks of other kinds may stand among the tracks; only track chunks count against the
    // header's number. A file holding fewer tracks than it announces is timed by those it has.
    uint16_t found = 0;
    while (found < tracks && pos + 8 <= size) {
        const uint32_t length = be32(data + pos + 4);
        if (length > size - pos - 8) return false;
        if (std::memcmp(data + pos, "MTrk", 4) == 0) {
            uint64_t trackEnd = 0;
            if (!walkTrack(data + pos + 8, data + pos + 8 + length, &trackEnd, tempos)) return false;
            lastTick = std::max(lastTick, trackEnd);
            ++found;
        }
        pos += 8 + static_cast<size_t>(length);
    }
    if (division & 0x8000) {
        // Time code: frames per second (stored negated) times ticks per frame.
        const int fps = -static_cast<int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return false;
        *seconds = static_cast<double>(lastTick) / (fps * perFrame);
        return true;
    }
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double total = 0.0;
    uint64_t tick = 0;
    uint32_t tempo = 500000;  // 120 beats a minute until the file says otherwise
    for (const TempoChange& change : tempos) {
        if (change.tick >= lastTick) break;
        total += static_cast<double>(change.tick - tick) * tempo / (1e6 * division);
        tick = change.tick;
        tempo = change.microsPerQuarter;
    }
    total += static_cast<double>(lastTick - tick) * tempo / (1e6 * division);
    *seconds = total;
    return true;
}
