// Songs: volume levels, the synthesiser's rendered output, its level and its end notice polled on
// the main thread, looping, shuffle, the fallback worker (its posted end, join on stop, one at a
// time), songs the synthesiser cannot load, a synthesiser that cannot start, and cleared songs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Reports.h"
#include "engine/music/Music.h"
#include "engine/facade/EngineState.h"
#include "engine/music/MusicDevice.h"
#include "engine/sound/audio_engine_support.h"
#include "platform/Window.h"
#include "platform/audio/AudioBackend.h"

namespace {

// The engine's debug lines while a test collects them.
std::vector<std::string>* collected = nullptr;
void collectLine(const char* line) {
    if (collected) collected->push_back(line);
}

size_t linesContaining(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos;
    return n;
}

// `song` whose header announces `tracks` tracks.
std::string announcing(std::string song, uint16_t tracks) {
    song[10] = static_cast<char>(tracks >> 8);
    song[11] = static_cast<char>(tracks & 0xFF);
    return song;
}

// `song` with a chunk of another kind between its header and its track.
std::string withForeignChunk(const std::string& song) {
    std::string chunk = "XFIH";
    fixtures::putBE32(chunk, 4);
    return song.substr(0, 14) + chunk + "abcd" + song.substr(14);
}

TEST(MusicLevels, VolumeToHundredthsOfADecibel) {
    struct Case {
        const char* name;
        float volume;
        int32_t level;
    };
    const Case cases[] = {{"full", 1.0f, 0},           {"half", 0.5f, -1500},    {"0.04", 0.04f, -2880},
                          {"0.03", 0.03f, -10000},     {"zero", 0.0f, -10000},   {"double", 2.0f, 3000},
                          {"NaN", NAN, -10000}};
    for (const Case& c : cases) EXPECT_EQ(MusicDevice::levelFor(c.volume), c.level) << c.name;
}

class MusicEngine : public AudioEngineTest {
protected:
    Music* song(const char* name, uint32_t beats) {
        std::vector<fixtures::Note> notes;
        for (uint32_t i = 0; i < beats; ++i) notes.push_back({0, static_cast<uint8_t>(60 + i % 12), 480});
        writeFile(std::string("Pelmo/music/") + name + ".mid", fixtures::midiSong(notes, 250000));
        return e.loadMusic(FixedString(name));
    }

    // Waits for the worker's posted end of song (the worker runs on its own clock); `deliver`
    // hands it to the engine's window procedure, as the message pump does.
    bool waitForEndMessage(bool deliver = false) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        MSG msg;
        while (std::chrono::steady_clock::now() < deadline) {
            while (PeekMessage(&msg, nullptr, true))
                if (msg.message == MM_MCINOTIFY && msg.wParam == MCI_NOTIFY_SUCCESSFUL) {
                    if (deliver) Engine::wndProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // A song file of one quarter note at 240 beats a minute: a quarter of a second.
    static std::string shortSong() { return fixtures::midiSong({{0, 60, 480}}, 250000); }
    // The same length in time code: 25 frames a second of 40 ticks, 250 ticks.
    static std::string shortTimeCodeSong() { return fixtures::midiSong({{0, 60, 250}}, 250000, 0xE728); }
    void TearDown() override {
        reports::setDebugSink(nullptr);
        collected = nullptr;
        AudioEngineTest::TearDown();
    }
};

TEST_F(MusicEngine, MasterVolumeIsStoredUnclampedAndSetsTheMusicLevel) {
    openDevices();
    e.musicSetMasterVolume(2.0f);
    EXPECT_EQ(e.musicGetMasterVolume(), 2.0f);
    EXPECT_EQ(audio->mixer()->streamLevel(), 3000);
    e.musicSetMasterVolume(0.04f);
    EXPECT_EQ(audio->mixer()->streamLevel(), -2880);
}

TEST_F(MusicEngine, SongSoundsAndItsEndReachesTheListenerOnce) {
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth()) << "the TimGM6mb instrument bank is needed";
    e.musicSetMasterVolume(1.0f);
    Music* m = song("tune", 4);  // four quarter notes at 240 beats a minute: one second
    ASSERT_TRUE(m->loaded());
    e.musicPlay(m);
    EXPECT_EQ(e.musicGetCurrent(), m);
    EXPECT_TRUE(m->playing());
    EXPECT_GT(fixtures::rms(pull(22050), 0), 100.0);
    e.pollMusic();
    EXPECT_TRUE(listener.finished.empty());
    pull(44100);
    e.pollMusic();
    ASSERT_EQ(listener.finished.size(), 1u);
    EXPECT_EQ(listener.finished[0], m);
    e.pollMusic();
    EXPECT_EQ(listener.finished.size(), 1u);
}

TEST_F(MusicEngine, LoopingSongStartsAgainAfterTheListenerHeardItsEnd) {
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth());
    e.musicSetMasterVolume(1.0f);
    Music* m = song("loop", 2);
    e.musicSetLooping(m, true);
    EXPECT_TRUE(e.musicGetLooping(m));
    e.musicPlay(m);
    pull(44100);
    e.pollMusic();
    ASSERT_EQ(listener.finished.size(), 1u);
    EXPECT_EQ(e.musicGetCurrent(), m);
    EXPECT_GT(fixtures::rms(pull(11025), 0), 100.0);
    pull(44100);
    e.pollMusic();
    EXPECT_EQ(listener.finished.size(), 2u);
}

TEST_F(MusicEngine, StopSilencesTheSongAndClearsTheCurrentOne) {
    openDevices();
    e.musicSetMasterVolume(1.0f);
    Music* m = song("tune", 8);
    e.musicPlay(m);
    pull(4410);
    e.musicStop();
    EXPECT_EQ(e.musicGetCurrent(), nullptr);
    EXPECT_FALSE(m->playing());
    pull(22050);  // the release of the last notes dies away
    EXPECT_LT(fixtures::rms(pull(4410), 0), 1.0);
    pull(88200);
    e.pollMusic();
    EXPECT_TRUE(listener.finished.empty());
}

TEST_F(MusicEngine, ShuffleNeverPicksThePreviousSongAndEndsWithNoneOrOne) {
    openDevices();
    e.musicShuffle();  // no songs: nothing to play, and it returns
    EXPECT_EQ(e.musicGetCurrent(), nullptr);
    Music* only = song("a", 1);
    e.musicPlay(only);
    e.musicShuffle();  // the only song plays again
    EXPECT_EQ(e.musicGetCurrent(), only);
    song("b", 1);
    song("c", 1);
    for (int i = 0; i < 40; ++i) {
        Music* before = e.musicGetCurrent();
        e.musicShuffle();
        ASSERT_NE(e.musicGetCurrent(), nullptr);
        EXPECT_NE(e.musicGetCurrent(), before) << "shuffle " << i;
    }
}

TEST_F(MusicEngine, ReleasingThePlayingSongStopsIt) {
    openDevices(false);
    Music* m = song("long", 400);
    e.musicPlay(m);
    e.releaseMusic(m);
    EXPECT_EQ(e.musicGetCurrent(), nullptr);
    EXPECT_EQ(e.state().scene_.music.count(), 0);
}

TEST_F(MusicEngine, WorkerPostsTheEndAndStopJoinsIt) {
    openDevices(false);
    ASSERT_TRUE(e.state().directXAvailable_);
    ASSERT_FALSE(e.state().musicDevice_.hasSynth());
    Music* m = song("short", 1);  // a quarter of a second
    e.musicPlay(m);
    EXPECT_TRUE(m->playing());
    EXPECT_TRUE(waitForEndMessage());
    e.musicStop();
    // Stop returns only once the worker has finished with the song.
    EXPECT_FALSE(m->playing());
    EXPECT_EQ(e.musicGetCurrent(), nullptr);
}

TEST_F(MusicEngine, NewSongStopsTheOldWorker) {
    openDevices(false);
    Music* a = song("a", 400);
    Music* b = song("b", 400);
    e.musicPlay(a);
    e.musicPlay(b);
    EXPECT_FALSE(a->playing());
    EXPECT_TRUE(b->playing());
    EXPECT_EQ(e.musicGetCurrent(), b);
    e.musicPlay(b);  // the same song again restarts its own worker
    EXPECT_TRUE(b->playing());
    EXPECT_EQ(e.musicGetCurrent(), b);
}

TEST_F(MusicEngine, WithoutAnAudioDeviceSongsAreTimedAndNothingBlocks) {
    platform::setAudioBackend(std::make_unique<RefusingAudio>());
    openDevices();
    EXPECT_FALSE(e.musicIsAvailable());
    Music* m = song("short", 1);
    EXPECT_FALSE(m->loaded());
    e.musicPlay(m);
    e.pollMusic();
    EXPECT_TRUE(waitForEndMessage());
    e.musicStop();
    EXPECT_FALSE(m->playing());
}

TEST_F(MusicEngine, SongsTheSynthesiserCannotLoadAreSaidOnceAndTimedByTheEngineClock) {
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth()) << "the TimGM6mb instrument bank is needed";
    std::vector<std::string> lines;
    collected = &lines;
    reports::setDebugSink(collectLine);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"timecode", shortTimeCodeSong()},
        {"missingtracks", announcing(shortSong(), 3)},
        {"foreignchunk", withForeignChunk(shortSong())},
    };
    for (const Case& c : cases) {
        writeFile(std::string("Pelmo/music/") + c.name + ".mid", c.file);
        Music* m = e.loadMusic(FixedString(c.name));
        ASSERT_TRUE(m->loaded()) << c.name;
        for (int play = 0; play < 2; ++play) {
            e.musicPlay(m);
            EXPECT_EQ(e.musicGetCurrent(), m) << c.name;
            EXPECT_TRUE(m->playing()) << c.name;
            // The end comes from the engine's own clock, as the window message of a timed song.
            EXPECT_TRUE(waitForEndMessage()) << c.name << " play " << play;
            e.musicStop();
        }
        EXPECT_EQ(linesContaining(lines, c.name), 1u) << c.name;
    }
    // A song the synthesiser takes is not reported.
    Music* good = song("good", 1);
    e.musicPlay(good);
    EXPECT_EQ(linesContaining(lines, "good"), 0u);
}

// A synthesiser that found, in the background, that it cannot start: it refuses every song.
class UnstartableSynth : public platform::MidiSynth {
public:
    bool play(const uint8_t*, size_t, std::string* why) override {
        if (why) *why = "the synthesiser did not start: no library";
        return false;
    }
    void stop() override {}
    bool takeEndNotice() override { return false; }
    bool startFailed() const override { return true; }
    void render(float*, int) override {}
};

std::unique_ptr<platform::MidiSynth> makeUnstartableSynth(uint32_t) { return std::make_unique<UnstartableSynth>(); }

TEST_F(MusicEngine, ASynthesiserThatCannotStartIsDroppedAndEverySongIsTimedWithoutSound) {
    platform::setMidiSynthFactory(&makeUnstartableSynth);
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth());
    std::vector<std::string> lines;
    collected = &lines;
    reports::setDebugSink(collectLine);
    Music* first = song("first", 1);
    Music* second = song("second", 1);
    for (Music* m : {first, second}) {
        e.musicPlay(m);
        EXPECT_EQ(e.musicGetCurrent(), m) << m->getName();
        EXPECT_TRUE(waitForEndMessage()) << m->getName();
        e.musicStop();
        // The first refusal lets the synthesiser go; the mixer no longer pulls it.
        EXPECT_FALSE(e.state().musicDevice_.hasSynth()) << m->getName();
    }
    // Said once, for the song that found the synthesiser unable to start.
    EXPECT_EQ(linesContaining(lines, "did not start"), 1u);
}

// A synthesiser that only counts the asks to begin its load.
int g_loadAsks = 0;
class LoadCountingSynth : public UnstartableSynth {
public:
    bool startFailed() const override { return false; }
    void beginLoading() override { ++g_loadAsks; }
};

std::unique_ptr<platform::MidiSynth> makeLoadCountingSynth(uint32_t) { return std::make_unique<LoadCountingSynth>(); }

// The synthesiser's library and bank wait for the first frame shown, so they never take a share
// of the start-up; from then on they may load.
TEST_F(MusicEngine, TheSynthesiserIsAskedToLoadOnceTheFirstFrameIsShown) {
    g_loadAsks = 0;
    platform::setMidiSynthFactory(&makeLoadCountingSynth);
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth());
    EXPECT_EQ(g_loadAsks, 0) << "asked before any frame";
    e.render();
    EXPECT_GE(g_loadAsks, 1);
}

TEST_F(MusicEngine, WithoutTheInstrumentBankALoopingSongStartsAgainAfterItsEnd) {
    openDevices(false);
    ASSERT_TRUE(e.musicIsAvailable());
    ASSERT_FALSE(e.state().musicDevice_.hasSynth());
    Music* m = song("loop", 1);
    e.musicSetLooping(m, true);
    e.musicPlay(m);
    ASSERT_TRUE(waitForEndMessage(true));
    ASSERT_EQ(listener.finished.size(), 1u);
    EXPECT_EQ(listener.finished[0], m);
    EXPECT_EQ(e.musicGetCurrent(), m);
    // Started again: its worker times it once more and posts a second end.
    ASSERT_TRUE(waitForEndMessage(true));
    EXPECT_EQ(listener.finished.size(), 2u);
    EXPECT_EQ(e.musicGetCurrent(), m);

    // A song that does not loop ends once.
    e.musicSetLooping(m, false);
    ASSERT_TRUE(waitForEndMessage(true));
    EXPECT_EQ(listener.finished.size(), 3u);
    e.musicStop();
    EXPECT_EQ(e.musicGetCurrent(), nullptr);
}

TEST_F(MusicEngine, ClearingASongDropsItsBytesAndItsPlayUsesNoneOfThem) {
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth());
    e.musicSetMasterVolume(1.0f);
    Music* m = song("tune", 8);
    ASSERT_FALSE(m->data().empty());
    // Only the bytes held in memory could still sound: the file is gone.
    std::filesystem::remove("Pelmo/music/tune.mid");
    m->clear();
    EXPECT_TRUE(m->data().empty());
    EXPECT_FALSE(m->loaded());
    e.musicPlay(m);
    EXPECT_LT(fixtures::rms(pull(22050), 0), 1.0) << "the old song's bytes were played";
    e.musicStop();
}

// Peak and RMS of both channels of interleaved stereo, in decibels of full scale.
struct Levels {
    double peakDb;
    double rmsDb;
};

Levels levelsOf(const std::vector<int16_t>& stereo) {
    double peak = 0.0, sum = 0.0;
    for (int16_t v : stereo) {
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
        sum += static_cast<double>(v) * v;
    }
    const double rms = stereo.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(stereo.size()));
    return {20.0 * std::log10(std::max(peak, 1.0) / 32768.0), 20.0 * std::log10(std::max(rms, 1.0) / 32768.0)};
}

TEST_F(MusicEngine, ASongAtFullVolumeSoundsAtTheSynthesiserLevel) {
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth()) << "the TimGM6mb instrument bank is needed";
    e.musicSetMasterVolume(1.0f);
    // Four piano quarter notes from middle C at velocity 100: one second.
    e.musicPlay(song("tune", 4));
    const Levels heard = levelsOf(pull(44100));
    EXPECT_NEAR(heard.peakDb, -15.9, 1.5);
    EXPECT_NEAR(heard.rmsDb, -27.6, 1.5);
}

}  // namespace
