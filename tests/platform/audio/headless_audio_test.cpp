// The headless audio output pulls the mixer on its own clock: a voice started on it plays out and
// stops without anyone mixing by hand, and closing stops the pulling.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/audio_fixtures.h"

namespace {

TEST(HeadlessAudio, VoicePlaysOutOnTheAudioClock) {
    platform::Mixer mixer(44100);
    // A twentieth of a second of sound.
    platform::Voice* v = mixer.createVoice(
        std::make_shared<const platform::PcmSamples>(1, 44100, fixtures::sine(44100, 441.0, 8000.0, 2205)));
    auto output = platform::createHeadlessAudio();
    ASSERT_TRUE(output->open(mixer));
    mixer.play(v, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer.status(v) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(mixer.status(v), 0u);
    output->close();
    // Once closed nothing pulls: a looping voice stays where it is.
    mixer.play(v, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(mixer.status(v), platform::kVoicePlaying | platform::kVoiceLooping);
}

TEST(AudioBackendTable, NamesChooseTheOutput) {
    struct Case {
        const char* name;
        const char* expected;  // null: refused
    };
    const Case cases[] = {{"headless", "headless"}, {"sdl", "sdl"}, {"pulse", "pulse"}, {"nonesuch", nullptr}};
    for (const Case& c : cases) {
        platform::setAudioBackend(nullptr);
        EXPECT_EQ(platform::startAudioBackend(c.name), c.expected != nullptr) << c.name;
        platform::AudioBackend* b = platform::currentAudioBackend();
        if (c.expected) {
            ASSERT_NE(b, nullptr) << c.name;
            EXPECT_STREQ(b->name(), c.expected) << c.name;
        } else {
            EXPECT_EQ(b, nullptr) << c.name;
        }
    }
    platform::stopAudioBackend();
}

}  // namespace
