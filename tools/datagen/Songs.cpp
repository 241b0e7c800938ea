// Songs as standard MIDI files: a small composer of melody, chords, bass and drums per style.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Authors.h"
#include "Tables.h"

namespace datagen {

namespace {

// Ticks per quarter note, also written into the file header as the division.
constexpr int kTicks = 480;  // per quarter note

// Sorting uses order only to break ties at equal ticks.
struct Event {
    uint32_t tick;
    int order;  // note-offs before note-ons at one tick
    std::vector<uint8_t> bytes;
};

class Track {
public:
    // Events added through add keep order 1 unless told otherwise; noteOn's note-offs use 0 so
    // they sort first.
    void add(uint32_t tick, std::vector<uint8_t> bytes, int order = 1) {
        events_.push_back({tick, order, std::move(bytes)});
    }
    // Adds both the note-on and its note-off, clamping pitch to the MIDI range. It also tracks the
    // note count, the loudest velocity and the latest note-off tick, which compose sums into
    // SongInfo.
    void noteOn(int channel, uint32_t tick, uint32_t length, int pitch, int velocity) {
        pitch = std::clamp(pitch, 0, 127);
        add(tick, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(pitch), static_cast<uint8_t>(velocity)});
        // Order 0 puts this note-off before any note-on at the same tick, so a note ending exactly
        // where the same pitch starts again does not cut off the new note.
        add(tick + length, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(pitch), 0}, 0);
        ++notes_;
        loudest_ = std::max(loudest_, velocity);
        end_ = std::max(end_, tick + length);
    }
    uint32_t end() const { return end_; }
    int notes() const { return notes_; }
    int loudest() const { return loudest_; }

    // Sorts by tick, then by order. stable_sort keeps insertion order among equal keys, so a
    // program change added before the volume controller at tick 0 stays first. It then writes
    // delta times, an end-of-track event and the MTrk header with its big-endian length.
    std::vector<uint8_t> encode() {
        std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        uint32_t last = 0;
        for (const Event& e : events_) {
            // Deltas are never negative, because the events are sorted by tick.
            putVariable(body, e.tick - last);
            last = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        // The end-of-track meta event (FF 2F 00) follows the last event with a zero delta.
        putVariable(body, 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(body.size() >> s));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    // MIDI variable-length quantity: seven bits per byte, high bit set on all but the last, built
    // low group first and then reversed. For example, 480 (0x1E0) gives buf 0x60 then 0x83 and is
    // written as 83 60.
    static void putVariable(std::vector<uint8_t>& out, uint32_t v) {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = v & 0x7F;
        while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
        while (n) out.push_back(buf[--n]);
    }
    std::vector<Event> events_;
    uint32_t end_ = 0;
    int notes_ = 0;
    int loudest_ = 0;
};

struct Style {
    int tempo;                   // beats a minute
    int root;                    // MIDI note of the key's tonic
    bool minor;
    std::vector<int> chords;     // scale degrees (0-6), one per bar, cycled
    int bars;
    int lead, pad, bass;         // General MIDI programs
    bool busyBass;
    double density;              // melody notes per beat, roughly
    uint32_t seed;
    bool fanfareEnd;             // end on a held tonic chord
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Degrees outside 0–6 move by octaves using floor division. With root 60 in major, degree 9 gives
// octave 1 and 60 + 12 + 4 = 76; degree −1 gives (−7)/7 = −1 and 60 − 12 + 11 = 59.
int scaleNote(const Style& s, int degree) {
    const int* scale = s.minor ? kMinor : kMajor;
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    return s.root + 12 * octave + scale[degree - 7 * octave];
}

std::vector<uint8_t> compose(const Style& s, SongInfo& info) {
    Random rnd(s.seed);
    Track tempo, lead, pad, bass, drums;
    // Tempo as microseconds per quarter note; 112 beats a minute gives 535714.
    const uint32_t usPerBeat = 60000000u / static_cast<uint32_t>(s.tempo);
    // Set-tempo meta event: FF 51 03, then those microseconds in three big-endian bytes.
    tempo.add(0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerBeat >> 16), static_cast<uint8_t>(usPerBeat >> 8),
                  static_cast<uint8_t>(usPerBeat)});
    // Time signature 4/4 (denominator written as the power 2), with 24 MIDI clocks per click and 8
    // thirty-second notes per quarter.
    tempo.add(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    // Per melodic track: program change, channel volume (controller 7) and reverb send (controller
    // 91) at 40, all at tick 0.
    auto setup = [](Track& t, int ch, int program, int volume) {
        t.add(0, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(program)});
        t.add(0, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(volume)});
        t.add(0, {static_cast<uint8_t>(0xB0 | ch), 91, 40});
    };
    setup(lead, 0, s.lead, 100);
    setup(pad, 1, s.pad, 72);
    setup(bass, 2, s.bass, 96);
    // Channel 9 is the General MIDI drum channel, so it gets only a volume and no program change.
    drums.add(0, {0xB9, 7, 90});

    // Two four-bar phrases (A and B) of rhythm and contour, sung over the chords as A A B A.
    std::vector<std::vector<std::pair<int, int>>> phrases(2);  // per phrase: (start in eighths, length in eighths)
    // Each phrase spans 32 eighths, four 4/4 bars. An eighth note is chosen with probability
    // density × 0.5 (0.65 at density 1.3); otherwise a quarter with probability 0.6, else a dotted
    // quarter or a half. Each nested choice draws another number, so later draws shift with
    // earlier outcomes.
    for (auto& ph : phrases) {
        int pos = 0;
        while (pos < 32) {
            int len = rnd.unit() < s.density * 0.5 ? 1 : (rnd.unit() < 0.6 ? 2 : (rnd.unit() < 0.5 ? 3 : 4));
            // Clipping keeps the phrase from running past 32 eighths.
            len = std::min(len, 32 - pos);
            // About 15% of slots become rests, except slots that begin a bar.
            if (rnd.unit() < 0.85 || pos % 8 == 0) ph.push_back({pos, len});
            pos += len;
        }
    }
    std::vector<std::vector<int>> contours(2);
    for (int p = 0; p < 2; ++p) {
        // The contour is a random walk, one degree per phrase note, clamped to degrees 0–9 so it
        // stays within the scale's first octave and a third.
        int degree = 2 + rnd.below(3);
        for (size_t i = 0; i < phrases[p].size(); ++i) {
            degree += rnd.below(5) - 2;
            degree = std::clamp(degree, 0, 9);
            contours[p].push_back(degree);
        }
    }
    // A bar is 1920 ticks and an eighth 240.
    const uint32_t bar = 4 * kTicks, eighth = kTicks / 2;
    for (int b = 0; b < s.bars; ++b) {
        const uint32_t t0 = static_cast<uint32_t>(b) * bar;
        // The chord list is cycled by bar; song3's eight chords repeat four times over its 32
        // bars.
        const int degree = s.chords[static_cast<size_t>(b) % s.chords.size()];
        const int chordRoot = scaleNote(s, degree);
        const int third = scaleNote(s, degree + 2), fifth = scaleNote(s, degree + 4);
        const bool last = b == s.bars - 1;
        // Chords: held through the bar.
        for (int n : {chordRoot, third, fifth}) pad.noteOn(1, t0, bar - 20, n, last ? 80 : 64);
        // Bass: root and fifth, or a walking line.
        if (s.busyBass) {
            for (int k = 0; k < 8; ++k)
                bass.noteOn(2, t0 + k * eighth, eighth - 30, (k % 4 == 3 ? fifth : chordRoot) - 24, k % 2 ? 80 : 100);
        } else {
            bass.noteOn(2, t0, 2 * kTicks - 40, chordRoot - 24, 100);
            bass.noteOn(2, t0 + 2 * kTicks, 2 * kTicks - 40, fifth - 24, 90);
        }
        // Drums: kick, snare, hats; a crash at every phrase start.
        for (int k = 0; k < 8; ++k) {
            // General MIDI drums: 42 closed hi-hat on every eighth, 36 kick on beats 1 and 3 (plus
            // the and of 3 when busyBass is set), and 38 snare on beats 2 and 4.
            drums.noteOn(9, t0 + k * eighth, eighth / 2, 42, k % 2 ? 55 : 75);
            if (k == 0 || k == 4 || (s.busyBass && k == 5)) drums.noteOn(9, t0 + k * eighth, eighth / 2, 36, 100);
            if (k == 2 || k == 6) drums.noteOn(9, t0 + k * eighth, eighth / 2, 38, 90);
        }
        // Note 49 is a crash cymbal, struck once per four-bar phrase.
        if (b % 4 == 0) drums.noteOn(9, t0, kTicks, 49, 85);
        // Melody: the phrase's bar, each note pulled to the nearest chord tone on strong beats.
        if (s.fanfareEnd && last) {
            lead.noteOn(0, t0, bar - 20, scaleNote(s, 7), 110);
            continue;
        }
        // Four-bar sections repeat A A B A every 16 bars; bar 9 is in section 2 and so takes
        // phrase B.
        const int section = (b / 4) % 4;  // A A B A
        const int p = section == 2 ? 1 : 0;
        const int barInPhrase = b % 4;
        for (size_t i = 0; i < phrases[p].size(); ++i) {
            const auto [start, len] = phrases[p][i];
            // Only the phrase notes that start within this bar are played here.
            if (start / 8 != barInPhrase) continue;
            int pitch = scaleNote(s, contours[p][i]) + 12;
            // Notes on beats 1 and 3 snap to the nearest chord tone across three octaves; with the
            // strict <, a tie keeps the first candidate found.
            if (start % 4 == 0) {
                int best = pitch, bestDist = 99;
                for (int c : {chordRoot, third, fifth})
                    for (int o = 0; o < 3; ++o) {
                        const int cand = c + 12 * o;
                        if (std::abs(cand - pitch) < bestDist) {
                            bestDist = std::abs(cand - pitch);
                            best = cand;
                        }
                    }
                pitch = best;
            }
            // Notes are shortened by 30 ticks so repeated pitches separate; a quarter (two
            // eighths) sounds for 450 ticks.
            const uint32_t on = t0 + static_cast<uint32_t>(start % 8) * eighth;
            lead.noteOn(0, on, static_cast<uint32_t>(len) * eighth - 30, pitch, start % 4 == 0 ? 104 : 88);
        }
    }
    // Format 1, five tracks and 480-tick division; the track count must match the five tracks
    // appended below.
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 5, kTicks >> 8, kTicks & 0xFF};
    uint32_t end = 0;
    int notes = 0, loudest = 0;
    for (Track* t : {&tempo, &lead, &pad, &bass, &drums}) {
        end = std::max(end, t->end());
        notes += t->notes();
        loudest = std::max(loudest, t->loudest());
        const auto bytes = t->encode();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Length in seconds runs to the latest note-off. For example, 61440 ticks at 112 beats a
    // minute is 128 beats, about 68.6 s.
    info.seconds = static_cast<double>(end) / kTicks * 60.0 / s.tempo;
    info.notes = notes;
    info.loudest = loudest;
    return out;
}

}  // namespace

// Each song is composed from its Style and stored as music/<name>.mid, the path the review looks
// up; its counts go to noteSong.
void authorSongs(DataSet& data) {
    struct Named {
        std::string name;
        Style style;
    };
    // Programs: 0 piano, 4 e-piano, 11 vibraphone, 12 marimba, 24 nylon guitar, 33 finger bass,
    // 38 synth bass, 48 strings, 56 trumpet, 61 brass, 73 flute, 80 square lead, 89 warm pad.
    const std::vector<Named> songs = {
        {"song0", {112, 60, false, {0, 4, 5, 3}, 32, 73, 48, 33, false, 0.6, 101, false}},
        {"song1", {124, 62, false, {0, 5, 3, 4}, 32, 12, 0, 33, false, 0.9, 202, false}},
        {"song2", {104, 57, true, {0, 5, 2, 6}, 32, 11, 89, 38, false, 0.6, 303, false}},
        {"song3", {132, 65, false, {0, 3, 4, 0, 5, 3, 1, 4}, 32, 80, 4, 38, true, 1.0, 404, false}},
        {"frantic", {168, 64, true, {0, 5, 6, 4}, 32, 80, 48, 38, true, 1.3, 505, false}},
        {"menuloop", {100, 67, false, {0, 5, 3, 4}, 16, 24, 89, 33, false, 0.5, 606, false}},
        {"speedyshoes", {168, 67, false, {0, 4}, 2, 80, 61, 38, true, 1.4, 707, true}},
        {"waterwalls", {150, 62, false, {0, 3}, 2, 11, 89, 33, false, 1.0, 808, true}},
        {"frozenfoe", {150, 69, true, {0, 5}, 2, 11, 48, 33, false, 1.0, 909, true}},
        {"pizzaparty", {160, 65, false, {0, 4}, 2, 56, 61, 33, true, 1.2, 1010, true}},
        {"burgerblast", {160, 60, false, {0, 3}, 2, 61, 61, 38, true, 1.2, 1111, true}},
        {"turkeytime", {160, 67, false, {3, 4}, 2, 56, 0, 33, true, 1.2, 1212, true}},
        {"feedingfrenzy", {176, 62, true, {0, 6}, 2, 80, 48, 38, true, 1.5, 1313, true}},
        {"levelcomplete", {120, 60, false, {0, 3, 4, 0}, 4, 56, 61, 33, false, 1.0, 1414, true}},
    };
    // Fails the build if kSongCount changes, since the table lists exactly song0 to song3 among
    // its songs.
    static_assert(kSongCount == 4, "the song table names song0 to song3");
    for (const Named& n : songs) {
        SongInfo info;
        info.name = n.name;
        data.addFile("music/" + n.name + ".mid", compose(n.style, info));
        data.noteSong(info);
    }
}

}  // namespace datagen
