// Sounds: the volume and frequency rules, voice choice for overlapping plays, the master volume,
// WAV files played through the mixer at the right level, and the engine without an audio device.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_engine_support.h"
#include "engine/facade/EngineState.h"
#include "engine/files/PackFile.h"
#include "engine/scene/Resource.h"
#include "engine/sound/Sound.h"

namespace {

// Checks the sound rules as plain functions, then through an engine whose mixer the test pulls by
// hand. The cases cover volume to attenuation, play frequency, the master volume clamp, voice use
// for overlapping and looping plays, sounds from loose WAV files and from a pack, and damaged or
// missing files. The last cases use a backend that refuses to open: nothing plays, volume changes
// are ignored, and start-up shows the fallback box once. The expected RMS comes from a sine's
// amplitude over √2, scaled by 10^(level/2000) for the mixer's attenuation.
TEST(SoundRules, AttenuationOfMasterTimesVolume) {
    struct Case {
        const char* name;
        float master;
        float volume;
        int32_t expected;
    };
    // The nonzero cases fit 5000 × (1 − master × volume): 0.4 gives 3000 and 0.02 gives 4900.
    // Products below 0.02, and zero, negative or NaN inputs, give 10000. Products above one give
    // 0.
    const Case cases[] = {
        {"full", 1.0f, 1.0f, 0},          {"half", 1.0f, 0.5f, 2500},       {"0.8 x 0.5", 0.8f, 0.5f, 3000},
        {"0.02 is 4900", 1.0f, 0.02f, 4900}, {"below 0.02", 1.0f, 0.019f, 10000}, {"zero", 0.0f, 1.0f, 10000},
        {"above one", 1.0f, 1.5f, 0},     {"negative", 1.0f, -1.0f, 10000}, {"NaN", NAN, 1.0f, 10000},
    };
    for (const Case& c : cases) EXPECT_EQ(Sound::attenuationFor(c.master, c.volume), c.expected) << c.name;
}

TEST(SoundRules, PlayFrequency) {
    struct Case {
        const char* name;
        float base;
        float frequency;
        float pitch;
        uint32_t expected;
    };
    // 22050 × 2 × 1.1 = 48510. 11025 × 0.5 = 5512.5, truncated to 5512. A zero or negative result
    // is 0.
    const Case cases[] = {
        {"factor 2 pitch 1.1 on 22,050", 22050.0f, 2.0f, 1.1f, 48510},
        {"as recorded", 44100.0f, 1.0f, 1.0f, 44100},
        {"half pitch truncates", 11025.0f, 1.0f, 0.5f, 5512},
        {"zero keeps the sample rate", 22050.0f, 0.0f, 1.0f, 0},
        {"negative keeps the sample rate", 22050.0f, 1.0f, -1.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Sound::playFrequency(c.base, c.frequency, c.pitch), c.expected) << c.name;
}

class SoundEngine : public AudioEngineTest {
protected:
    // Writes a mono 16-bit WAV of a 441 Hz sine under Pelmo/sounds and loads it by its name
    // without the extension.
    Sound* loadSine(const char* name, uint32_t rate, size_t frames, double amplitude = 16000.0) {
        writeFile(std::string("Pelmo/sounds/") + name + ".wav",
                  fixtures::wav16(1, rate, fixtures::sine(rate, 441.0, amplitude, frames)));
        return e.loadSound(FixedString(name));
    }
};

TEST_F(SoundEngine, MasterVolumeIsClamped) {
    struct Case {
        const char* name;
        float in;
        float stored;
    };
    // NaN is stored as 0, like a value below the range.
    const Case cases[] = {{"above one", 1.5f, 1.0f}, {"below zero", -0.2f, 0.0f}, {"inside", 0.7f, 0.7f},
                          {"NaN", NAN, 0.0f}};
    for (const Case& c : cases) {
        e.soundSetMasterVolume(c.in);
        EXPECT_EQ(e.soundGetMasterVolume(), c.stored) << c.name;
    }
}

TEST_F(SoundEngine, LoadedSoundHasFourVoicesAtItsRate) {
    openDevices();
    Sound* s = loadSine("blip", 22050, 2205);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getType(), kTypeSound);
    EXPECT_STREQ(s->getName(), "blip");
    EXPECT_EQ(s->voiceCount(), Sound::kLoadedVoices);
    EXPECT_EQ(s->baseRate(), 22050.0f);
    EXPECT_EQ(e.soundGetVolume(s), 1.0f);
}

TEST_F(SoundEngine, AnExtensibleHeaderHoldingPcmLoadsAndIsHeard) {
    openDevices();
    std::string data;
    for (int16_t v : fixtures::sine(44100, 441.0, 16000.0, 44100)) fixtures::put16(data, static_cast<uint16_t>(v));
    // The format chunk is the extensible kind carrying plain PCM. The RMS check below shows the
    // samples play at full level, 16000/√2 within 1%.
    writeFile("Pelmo/sounds/wide.wav", fixtures::riff(fixtures::chunk("fmt ", fixtures::extensibleBody(1, 44100, 16, 1)) +
                                                      fixtures::chunk("data", data)));
    Sound* s = e.loadSound(FixedString("wide"));
    ASSERT_EQ(s->voiceCount(), Sound::kLoadedVoices);
    e.soundSetMasterVolume(1.0f);
    e.soundPlay(s);
    EXPECT_NEAR(fixtures::rms(pull(22050), 0), 16000.0 / std::sqrt(2.0), 16000.0 * 0.01);
}

TEST_F(SoundEngine, FiveOverlappingPlaysLeaveFiveVoices) {
    openDevices();
    Sound* s = loadSine("blip", 22050, 22050);
    // Each play while the others still sound takes another voice, growing the list past the four
    // loaded ones to five.
    for (int i = 0; i < 5; ++i) e.soundPlay(s);
    EXPECT_EQ(s->voiceCount(), 5);
    EXPECT_TRUE(e.soundIsPlaying(s));
    // Once they have ended, a play takes a free voice again instead of growing the list.
    pull(44100);
    EXPECT_FALSE(e.soundIsPlaying(s));
    e.soundPlay(s);
    EXPECT_EQ(s->voiceCount(), 5);
}

TEST_F(SoundEngine, PlayAtMasterPointEightAndVolumeHalfIsMinus3000AtTheRightRms) {
    openDevices();
    Sound* s = loadSine("tone", 44100, 44100);
    e.soundSetMasterVolume(0.8f);
    e.soundSetVolume(s, 0.5f);
    e.soundPlay(s);
    platform::Mixer* m = audio->mixer();
    EXPECT_EQ(m->level(s->voice(0)), -3000);
    const std::vector<int16_t> out = pull(22050);
    // Master 0.8 × volume 0.5 = 0.4, giving attenuation 3000 and level -3000. The sine's RMS of
    // about 11314 times 10^-1.5 is about 358.
    const double expected = 16000.0 / std::sqrt(2.0) * std::pow(10.0, -3000 / 2000.0);
    EXPECT_NEAR(fixtures::rms(out, 0), expected, expected * 0.01);
}

TEST_F(SoundEngine, FrequencyFactorAndPitchSetTheVoiceRate) {
    openDevices();
    Sound* s = loadSine("tone", 22050, 22050);
    e.soundSetFrequency(s, 2.0f);
    EXPECT_EQ(e.soundGetFrequency(s), 2.0f);
    e.soundPlayAtPitch(s, 1.1f);
    EXPECT_EQ(audio->mixer()->frequency(s->voice(0)), 48510u);
}

TEST_F(SoundEngine, LoopingSoundAlwaysUsesTheFirstVoiceAndStopSilencesIt) {
    openDevices();
    // At 500 frames the sound is far shorter than the 4410 frames pulled, so it still plays only
    // because it loops.
    Sound* s = loadSine("hum", 22050, 500);
    e.soundSetLooping(s, true);
    EXPECT_TRUE(e.soundGetLooping(s));
    e.soundPlay(s);
    // A looping sound replays on voice 0 rather than taking a free voice, so the count stays at
    // the loaded four.
    e.soundPlay(s);
    EXPECT_EQ(s->voiceCount(), Sound::kLoadedVoices);
    EXPECT_EQ(audio->mixer()->status(s->voice(0)), platform::kVoicePlaying | platform::kVoiceLooping);
    pull(4410);
    EXPECT_TRUE(e.soundIsPlaying(s));
    e.soundStop(s);
    EXPECT_FALSE(e.soundIsPlaying(s));
    EXPECT_EQ(fixtures::rms(pull(441), 0), 0.0);
}

TEST_F(SoundEngine, SoundInsideAPackPlays) {
    const std::string wav = fixtures::wav16(1, 22050, fixtures::sine(22050, 441.0, 12000.0, 2205));
    writeFile("src.wav", wav);
    std::string why;
    // openDevices mounts the Pelmo packs, so the sound is read from inside this pack.
    ASSERT_TRUE(pack::writePack("Pelmo0.apk", {{"Pelmo/sounds/packed.wav", "src.wav"}}, why)) << why;
    openDevices();
    ASSERT_EQ(e.state().files_.packs.packCount(), 1);
    Sound* s = e.loadSound(FixedString("packed"));
    ASSERT_EQ(s->voiceCount(), Sound::kLoadedVoices);
    e.soundPlay(s);
    EXPECT_GT(fixtures::rms(pull(2000), 0), 1000.0);
}

TEST_F(SoundEngine, MissingOrDamagedFileGivesASilentSound) {
    openDevices();
    // A RIFF header with a four-byte size and no chunks.
    writeFile("Pelmo/sounds/broken.wav", "RIFF\x04\x00\x00\x00WAVE");
    for (const char* name : {"absent", "broken"}) {
        Sound* s = e.loadSound(FixedString(name));
        ASSERT_NE(s, nullptr) << name;
        // Loading never gives null. A file that is missing or unreadable gives a sound with no
        // voices, and playing it does nothing.
        EXPECT_EQ(s->voiceCount(), 0) << name;
        e.soundPlay(s);
        EXPECT_FALSE(e.soundIsPlaying(s)) << name;
    }
}

TEST_F(SoundEngine, ReleasedSoundGivesBackItsVoices) {
    openDevices();
    Sound* s = loadSine("blip", 22050, 100);
    // The loaded sound holds the mixer's only four voices. Releasing it returns them all and drops
    // it from the scene's sounds.
    EXPECT_EQ(audio->mixer()->voiceCount(), 4u);
    e.releaseSound(s);
    EXPECT_EQ(audio->mixer()->voiceCount(), 0u);
    EXPECT_EQ(e.state().scene_.sounds.count(), 0);
}

TEST_F(SoundEngine, WithoutAnAudioDeviceNothingPlaysAndTheDeviceSaysSo) {
    platform::setAudioBackend(std::make_unique<RefusingAudio>());
    audio = nullptr;
    openDevices();
    EXPECT_FALSE(e.state().directXAvailable_);
    EXPECT_FALSE(e.soundIsAvailable());
    EXPECT_FALSE(e.musicIsAvailable());
    Sound* s = loadSine("blip", 22050, 100);
    EXPECT_EQ(s->voiceCount(), 0);
    e.soundPlay(s);
    e.soundSetVolume(s, 0.25f);
    EXPECT_FALSE(e.soundIsPlaying(s));
    // With no device the volume stays at its loaded 1.0.
    EXPECT_EQ(e.soundGetVolume(s), 1.0f);  // volume changes need the device
}

TEST_F(SoundEngine, StartUpShowsTheFallbackBoxOnceWhenNoAudioDeviceOpens) {
    platform::setAudioBackend(std::make_unique<RefusingAudio>());
    audio = nullptr;
    e.startup();
    EXPECT_FALSE(e.soundIsAvailable());
    e.shutdown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "DirectX unavailable.  Falling back on basic audio/video functionality.");
}

}  // namespace
