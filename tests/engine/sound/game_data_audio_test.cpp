// The game's own sounds and songs, as the build packs them: every one loads from the pack and is
// heard when played.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/music/Music.h"
#include "engine/facade/EngineState.h"
#include "engine/sound/Sound.h"
#include "engine/sound/audio_engine_support.h"

namespace {

namespace fs = std::filesystem;

class GameDataAudio : public AudioEngineTest {
protected:
    // Names of the generated files in one folder, without their extension.
    static std::vector<std::string> namesIn(const char* folder) {
        std::vector<std::string> names;
        const fs::path dir = fs::path(PELMO_BINARY_DIR) / "generated" / "Pelmo" / folder;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().stem().string());
        return names;
    }

    bool usePack() {
        const fs::path pack = fs::path(PELMO_BINARY_DIR) / "dist" / "Pelmo0.apk";
        std::error_code ec;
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

}  // namespace
