// The playing time of MIDI files: tempo, tempo changes, running status, time code and damage.
#include <gtest/gtest.h>

#include <string>

#include "engine/music/MidiLength.h"
#include "platform/audio/audio_fixtures.h"

namespace {

using namespace fixtures;

double lengthOf(const std::string& s, bool* ok) {
    // Starts at -1, so the 0.0 expected for a damaged file shows the call wrote it.
    double seconds = -1;
    *ok = midiLengthSeconds(reinterpret_cast<const uint8_t*>(s.data()), s.size(), &seconds);
    return seconds;
}

// The song's track with its header, for files that need hand-made tracks.
std::string withTrack(const std::string& track, uint16_t division = 480) { return smf(track, division); }

// A big-endian chunk of the MIDI file format.
std::string midiChunk(const char* id, const std::string& body) {
    // Four id bytes, a big-endian 32-bit body size, then the body: the id "XFIH" with the body
    // "four" makes 12 bytes.
    std::string s(id, 4);
    putBE32(s, static_cast<uint32_t>(body.size()));
    return s + body;
}

// `song` with `chunk` put between its header and its first track.
std::string withChunkBeforeTracks(const std::string& song, const std::string& chunk) {
    // 14 is the header chunk's size: a 4-byte id, a 4-byte length and a 6-byte body.
    return song.substr(0, 14) + chunk + song.substr(14);
}

// `song` whose header announces `tracks` tracks.
std::string announcing(std::string song, uint16_t tracks) {
    // Bytes 10 and 11 hold the header's track count, high byte first; 3 becomes 0 and 3.
    song[10] = static_cast<char>(tracks >> 8);
    song[11] = static_cast<char>(tracks & 0xFF);
    return song;
}

// At 480 ticks a beat and 120 beats a minute each beat is half a second, so a 960-tick rest and a
// 480-tick note make 1.5 seconds.
TEST(MidiLength, Lengths) {
    struct Case {
        const char* name;
        std::string file;
        double seconds;
    };
    // Hand-made tracks end with this, so the reader meets a proper end of track.
    const std::string endOfTrack("\x00\xFF\x2F\x00", 4);
    const Case cases[] = {
        {"two beats at 120", midiSong({{0, 60, 480}, {0, 64, 480}}), 1.0},
        {"two beats at 60", midiSong({{0, 60, 480}, {0, 64, 480}}, 1000000), 2.0},
        {"rest then a beat", midiSong({{960, 60, 480}}), 1.5},
        {"tempo change halfway",
         withTrack(std::string("\x00\x90\x3C\x40\x83\x60\xFF\x51\x03\x0F\x42\x40\x83\x60\x80\x3C\x40", 17) +
                   endOfTrack),
         0.5 + 1.0},
        {"running status", withTrack(std::string("\x00\x90\x3C\x40\x83\x60\x3C\x00", 8) + endOfTrack), 0.5},
        {"time code 25 x 40", withTrack(std::string("\x00\x90\x3C\x40\x87\x68\x80\x3C\x00", 9) + endOfTrack,
                                        0xE728),
         1.0},
        {"system exclusive skipped", withTrack(std::string("\x00\xF0\x03\x7E\x7F\x09\x83\x60\x90\x3C\x40", 11) +
                                               endOfTrack),
         0.5},
        {"a foreign chunk before the track", withChunkBeforeTracks(midiSong({{0, 60, 480}, {0, 64, 480}}),
                                                                   midiChunk("XFIH", "four")),
         1.0},
        {"an empty foreign chunk before the track",
         withChunkBeforeTracks(midiSong({{0, 60, 480}}), midiChunk("MThx", "")), 0.5},
        {"more tracks announced than present", announcing(midiSong({{0, 60, 480}, {0, 64, 480}}), 3), 1.0},
    };
    // Every case must be accepted and timed to within a nanosecond.
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_NEAR(lengthOf(c.file, &ok), c.seconds, 1e-9) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

// Each case must give both a refusal and a length of exactly 0.
TEST(MidiLength, DamagedFilesAreRefused) {
    const std::string song = midiSong({{0, 60, 480}});
    struct Case {
        const char* name;
        std::string file;
    };
    // The cases change one thing each in a valid song: its id, its last three bytes, its division,
    // or a hand-made track.
    const Case cases[] = {
        {"empty", ""},
        {"not a MIDI file", "RIFF" + song.substr(4)},
        {"track cut short", song.substr(0, song.size() - 3)},
        {"division zero", withTrack("", 0)},
        {"data byte without status", withTrack(std::string("\x00\x3C\x40", 3))},
        {"endless length", withTrack(std::string("\x00\xFF\x01\xFF\xFF\xFF\xFF", 7))},
        {"meta length past the end", withTrack(std::string("\x00\xFF\x01\x10" "ab", 6))},
    };
    for (const Case& c : cases) {
        // Starts true, so a false result shows the call wrote it.
        bool ok = true;
        EXPECT_EQ(lengthOf(c.file, &ok), 0.0) << c.name;
        EXPECT_FALSE(ok) << c.name;
    }
}

}  // namespace
