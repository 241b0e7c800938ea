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
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/audio_fixtures.h"

namespace {

// The bytes the file holds now; the driver's thread goes on writing while this reads.
std::string readWritten(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Byte offset of the first frame holding a non-zero sample, or npos when all is silence.
size_t firstSoundAt(const std::string& bytes, size_t frameBytes) {
    for (size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] != 0) return at - at % frameBytes;
    return std::string::npos;
}

TEST(SdlAudio, DiskDriverRecordsThePlayedVoice) {
    char pattern[] = "sdl_disk_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // The driver's own pace (one buffer's worth of time per buffer), as a sound card would take
    // it: without a delay it writes as fast as the disk takes it, tens of megabytes a second.
    ::unsetenv("SDL_DISKAUDIODELAY");

    platform::Mixer mixer(44100);
    platform::Voice* v = mixer.createVoice(
        std::make_shared<const platform::PcmSamples>(1, 44100, fixtures::sine(44100, 441.0, 16000.0, 44100)));
    mixer.setLevel(v, -600);
    mixer.play(v, true);
    auto output = platform::createSdlAudio();
    ASSERT_TRUE(output->open(mixer));
    // SDL's device thread starts paused and, until the device is resumed, writes whole buffers of
    // silence; how many depends on how the threads are scheduled. What the mixer played begins at
    // the first frame that is not silent (the sine starts at zero, so that frame is its second).
    // Wait for a tenth of a second of it to be there.
    constexpr size_t kFrameBytes = 4;
    constexpr size_t kWanted = 4410 * kFrameBytes;
    std::string bytes;
    size_t sound = std::string::npos;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        bytes = readWritten(file);
        sound = firstSoundAt(bytes, kFrameBytes);
        if (sound != std::string::npos && bytes.size() - sound >= kWanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    output->close();

    ASSERT_NE(sound, std::string::npos) << "only silence in " << bytes.size() << " bytes";
    ASSERT_GE(bytes.size() - sound, kWanted) << "silence before the voice: " << sound << " bytes";
    std::vector<int16_t> stereo(4410 * 2);
    std::memcpy(stereo.data(), bytes.data() + sound, stereo.size() * 2);
    const double expected = 16000.0 / std::sqrt(2.0) * std::pow(10.0, -600 / 2000.0);
    EXPECT_NEAR(fixtures::rms(stereo, 0), expected, expected * 0.02);
    EXPECT_NEAR(fixtures::rms(stereo, 1), expected, expected * 0.02);
    std::filesystem::remove_all(pattern);
}

}  // namespace
