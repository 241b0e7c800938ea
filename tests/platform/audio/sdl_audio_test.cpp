// The SDL audio output on SDL's "disk" driver: the mixer's output reaches the file the driver
// writes, at the level the voice was played at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/audio_fixtures.h"

namespace {

TEST(SdlAudio, DiskDriverRecordsThePlayedVoice) {
    char pattern[] = "sdl_disk_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);

    platform::Mixer mixer(44100);
    platform::Voice* v = mixer.createVoice(
        std::make_shared<const platform::PcmSamples>(1, 44100, fixtures::sine(44100, 441.0, 16000.0, 44100)));
    mixer.setLevel(v, -600);
    mixer.play(v, true);
    auto output = platform::createSdlAudio();
    ASSERT_TRUE(output->open(mixer));
    // The driver writes as fast as it can; wait for a tenth of a second of audio to be there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(file) || std::filesystem::file_size(file) < 4410 * 4))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    output->close();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4410u * 4);
    std::vector<int16_t> stereo(4410 * 2);
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
    const double expected = 16000.0 / std::sqrt(2.0) * std::pow(10.0, -600 / 2000.0);
    EXPECT_NEAR(fixtures::rms(stereo, 0), expected, expected * 0.02);
    EXPECT_NEAR(fixtures::rms(stereo, 1), expected, expected * 0.02);
    std::filesystem::remove_all(pattern);
}

}  // namespace
