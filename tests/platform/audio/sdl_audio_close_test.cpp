// The SDL output's close ends every thread it started before it returns: the sound device frees
// the mixer right after, and a mixing thread left running would read it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/audio_fixtures.h"
#include "tests/ProcessThreads.h"

namespace {

TEST(SdlAudioClose, NoThreadTheOutputStartedOutlivesItsClose) {
    startRuntimeThreads();
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "the output destroyed" : "the output closed");
        const std::set<std::string> before = threadsOfThisProcess();
        auto mixer = std::make_unique<platform::Mixer>(44100);
        platform::Voice* v = mixer->createVoice(
            std::make_shared<const platform::PcmSamples>(1, 44100, fixtures::sine(44100, 441.0, 16000.0, 4410)));
        mixer->play(v, true);
        auto output = platform::createSdlAudio();
        ASSERT_TRUE(output->open(*mixer));
        // The device at work: its requests are being answered from the mix.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (output->deviceCounts().requests < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GE(output->deviceCounts().requests, 2u) << "the device never asked for sound";
        if (destroyed)
            output.reset();
        else
            output->close();
        std::string left;
        for (const std::string& id : threadsOfThisProcess())
            if (!before.count(id)) left += " " + id;
        EXPECT_EQ(left, "") << "threads still running after the output's end";
        // What the sound device does next: the mixer goes.
        mixer.reset();
        output.reset();
    }
}

}  // namespace
