// The game's own sounds and songs, as the build packs them: every one loads from the pack and is
// heard when played, and at full volume the loudest song peaks as high as the sound effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/music/Music.h"
#include "engine/facade/EngineState.h"
#include "engine/sound/Sound.h"
#include "engine/sound/audio_engine_support.h"

namespace {

namespace fs = std::filesystem;

// Plays the game's built sounds and songs from the built pack Pelmo0.apk. namesIn lists the
// generated files under PELMO_BINARY_DIR, and usePack copies the pack into the scratch folder;
// each case skips when either is missing. Every sound and song must load and give an RMS above 50
// on the left channel. The last case pulls each song a second at a time until the listener reports
// its end or 120 seconds pass. It wants every song's peak below -0.5 dBFS and the loudest song
// within 2 dB of the loudest sound.
class GameDataAudio : public AudioEngineTest {
protected:
    // Names of the generated files in one folder, without their extension.
    static std::vector<std::string> namesIn(const char* folder) {
        std::vector<std::string> names;
        const fs::path dir = fs::path(PELMO_BINARY_DIR) / "generated" / "Pelmo" / folder;
        std::error_code ec;
        // The error_code overload leaves the list empty when the folder is absent, and the case
        // then skips.
        for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().stem().string());
        return names;
    }

    // The highest sample magnitude, in decibels of full scale.
    static double peakDb(const std::vector<int16_t>& stereo) {
        // Starting at 1 keeps log10 away from zero. Silence reads as 20 × log10(1/32768), about
        // -90.3 dB.
        int peak = 1;
        for (int16_t v : stereo) peak = std::max(peak, std::abs(static_cast<int>(v)));
        return 20.0 * std::log10(peak / 32768.0);
    }

    bool usePack() {
        const fs::path pack = fs::path(PELMO_BINARY_DIR) / "dist" / "Pelmo0.apk";
        std::error_code ec;
        // The pack counts as used only when copy_file returns true and sets no error.
        return fs::copy_file(pack, "Pelmo0.apk", ec) && !ec;
    }
};

TEST_F(GameDataAudio, EverySoundLoadsFromThePackAndIsHeard) {
    const std::vector<std::string> names = namesIn("sounds");
    if (names.empty() || !usePack()) GTEST_SKIP() << "the game's data is not built";
    openDevices();
    for (const std::string& name : names) {
        Sound* s = e.loadSound(FixedString(name.c_str()));
        ASSERT_EQ(s->voiceCount(), Sound::kLoadedVoices) << name;
        e.soundPlay(s);
        EXPECT_GT(fixtures::rms(pull(2205), 0), 50.0) << name;
        e.soundStop(s);
    }
}

TEST_F(GameDataAudio, EverySongLoadsFromThePackAndIsHeard) {
    const std::vector<std::string> names = namesIn("music");
    if (names.empty() || !usePack()) GTEST_SKIP() << "the game's data is not built";
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth());
    e.musicSetMasterVolume(1.0f);
    for (const std::string& name : names) {
        Music* m = e.loadMusic(FixedString(name.c_str()));
        ASSERT_TRUE(m->loaded()) << name;
        e.musicPlay(m);
        EXPECT_GT(fixtures::rms(pull(88200), 0), 50.0) << name;
        e.musicStop();
    }
}

TEST_F(GameDataAudio, AtFullVolumeTheLoudestSongPeaksAsHighAsTheSoundEffectsAndNoneClips) {
    const std::vector<std::string> sounds = namesIn("sounds");
    const std::vector<std::string> songs = namesIn("music");
    if (sounds.empty() || songs.empty() || !usePack()) GTEST_SKIP() << "the game's data is not built";
    openDevices();
    ASSERT_TRUE(e.state().musicDevice_.hasSynth());
    e.soundSetMasterVolume(1.0f);
    e.musicSetMasterVolume(1.0f);
    double loudestSound = -100.0;
    for (const std::string& name : sounds) {
        Sound* s = e.loadSound(FixedString(name.c_str()));
        e.soundPlay(s);
        loudestSound = std::max(loudestSound, peakDb(pull(44100 * 3)));
        e.soundStop(s);
    }
    double loudestSong = -100.0;
    constexpr int kChunk = 44100;
    constexpr int kLongestSong = 120;  // seconds
    for (const std::string& name : songs) {
        Music* m = e.loadMusic(FixedString(name.c_str()));
        listener.finished.clear();
        e.musicPlay(m);
        double songPeak = -100.0;
        // pollMusic after each chunk lets the end of the song reach the listener, which stops the
        // loop early.
        for (int second = 0; second < kLongestSong && listener.finished.empty(); ++second) {
            songPeak = std::max(songPeak, peakDb(pull(kChunk)));
            e.pollMusic();
        }
        e.musicStop();
        EXPECT_FALSE(listener.finished.empty()) << name << " did not end";
        EXPECT_LT(songPeak, -0.5) << name << " reaches full scale";
        loudestSong = std::max(loudestSong, songPeak);
    }
    EXPECT_NEAR(loudestSong, loudestSound, 2.0);
}

}  // namespace
