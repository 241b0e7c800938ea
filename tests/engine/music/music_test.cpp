// Songs: volume levels, the synthesiser's rendered output and its end notice polled on the main
// thread, looping, shuffle, and the fallback worker (its posted end, join on stop, one at a time).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/music/Music.h"
#include "engine/facade/EngineState.h"
#include "engine/music/MusicDevice.h"
#include "engine/sound/audio_engine_support.h"
#include "platform/Window.h"

namespace {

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

    // Waits for the worker's posted end of song (the worker runs on its own clock).
    bool waitForEndMessage() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        MSG msg;
        while (std::chrono::steady_clock::now() < deadline) {
            while (PeekMessage(&msg, nullptr, true))
                if (msg.message == MM_MCINOTIFY && msg.wParam == MCI_NOTIFY_SUCCESSFUL) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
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

}  // namespace
