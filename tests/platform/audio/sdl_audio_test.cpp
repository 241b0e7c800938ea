// The SDL audio output on SDL's "disk" driver: the mixer's output reaches the file the driver
// writes, at the level the voice was played at; and the game's song with its effects comes
// through the whole path (the mix made ahead, the device's copies) without a gap of silence.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/game_audio_data.h"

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

// Byte offset of the first run of `frames` frames that starts with sound and has no two silent
// frames in a row, or npos when there is none yet.
size_t unbrokenSoundAt(const std::string& bytes, size_t frames) {
    int16_t frame[2];
    size_t start = std::string::npos, run = 0;
    bool lastSilent = true;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::memcpy(frame, bytes.data() + at, 4);
        const bool silent = frame[0] == 0 && frame[1] == 0;
        if (start == std::string::npos) {
            if (silent) continue;
            start = at;
            run = 0;
        } else if (silent && lastSilent) {
            start = std::string::npos;
            continue;
        }
        lastSilent = silent;
        if (++run == frames) return start;
    }
    return std::string::npos;
}

// Byte offset of the first frame holding a non-zero sample, or npos when all is silence.
size_t firstSoundAt(const std::string& bytes, size_t frameBytes) {
    for (size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] != 0) return at - at % frameBytes;
    return std::string::npos;
}

// Points SDL's disk driver at a fresh file in a scratch folder, at the driver's own pace (one
// buffer's worth of time per buffer), as a sound card would take it: without a delay it writes as
// fast as the disk takes it, tens of megabytes a second.
struct DiskCapture {
    DiskCapture() {
        char pattern[] = "sdl_disk_XXXXXX";
        if (::mkdtemp(pattern)) folder = pattern;
        file = folder + "/out.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ::unsetenv("SDL_DISKAUDIODELAY");
    }
    ~DiskCapture() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::string file;
};

TEST(SdlAudio, DiskDriverRecordsThePlayedVoice) {
    DiskCapture capture;
    ASSERT_FALSE(capture.folder.empty());
    const std::string& file = capture.file;

    platform::Mixer mixer(44100);
    platform::Voice* v = mixer.createVoice(
        std::make_shared<const platform::PcmSamples>(1, 44100, fixtures::sine(44100, 441.0, 16000.0, 44100)));
    mixer.setLevel(v, -600);
    mixer.play(v, true);
    auto output = platform::createSdlAudio();
    ASSERT_TRUE(output->open(mixer));
    // SDL's device thread starts paused and, until the device is resumed, writes whole buffers of
    // silence; how many depends on how the threads are scheduled. A machine too busy to run the
    // mixing thread in time has the device play silence for what it found missing. Wait for a
    // tenth of a second of the voice unbroken by either (the sine's own zeros are single frames).
    constexpr size_t kFrames = 4410;
    std::string bytes;
    size_t sound = std::string::npos;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        bytes = readWritten(file);
        sound = unbrokenSoundAt(bytes, kFrames);
        if (sound != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    output->close();

    ASSERT_NE(sound, std::string::npos) << "no tenth of a second of sound in " << bytes.size() << " bytes";
    std::vector<int16_t> stereo(kFrames * 2);
    std::memcpy(stereo.data(), bytes.data() + sound, stereo.size() * 2);
    const double expected = 16000.0 / std::sqrt(2.0) * std::pow(10.0, -600 / 2000.0);
    EXPECT_NEAR(fixtures::rms(stereo, 0), expected, expected * 0.02);
    EXPECT_NEAR(fixtures::rms(stereo, 1), expected, expected * 0.02);
}

// The server's buffer is asked through the environment only while the device opens: a program the
// game starts afterwards (a browser) inherits no PULSE_LATENCY_MSEC, and a player's own value is
// left as it was. At close nothing is said unless the device played silence for a late mix.
TEST(SdlAudio, TheServerBufferRequestLeavesTheEnvironmentAsItWas) {
    struct Case {
        const char* name;
        const char* playersOwn;  // null: not set
    };
    const Case cases[] = {{"not set by the player", nullptr}, {"the player's own value", "80"}};
    for (const Case& c : cases) {
        DiskCapture capture;
        ASSERT_FALSE(capture.folder.empty());
        if (c.playersOwn)
            ::setenv("PULSE_LATENCY_MSEC", c.playersOwn, 1);
        else
            ::unsetenv("PULSE_LATENCY_MSEC");
        platform::Mixer mixer(44100);
        auto output = platform::createSdlAudio();
        ASSERT_TRUE(output->open(mixer)) << c.name;
        const char* after = std::getenv("PULSE_LATENCY_MSEC");
        if (c.playersOwn)
            EXPECT_STREQ(after, c.playersOwn) << c.name;
        else
            EXPECT_EQ(after, nullptr) << c.name << ": " << after;
        // A few requests, so the device's thread has raised itself and has something to say.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (output->deviceCounts().requests < 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        testing::internal::CaptureStderr();
        output->close();
        const std::string said = testing::internal::GetCapturedStderr();
        // Only a device that played silence (a busy machine) has its say.
        if (said.find("audio:") != std::string::npos)
            EXPECT_EQ(said.find(" 0 left short"), std::string::npos) << c.name << ": " << said;
        ::unsetenv("PULSE_LATENCY_MSEC");
    }
}

// The first frame of each run of at least `frames` frames of digital silence in interleaved stereo.
std::vector<size_t> silentRuns(const std::vector<int16_t>& stereo, size_t frames) {
    std::vector<size_t> starts;
    size_t run = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        run = stereo[i] == 0 && stereo[i + 1] == 0 ? run + 1 : 0;
        if (run == frames) starts.push_back(i / 2 + 1 - frames);
    }
    return starts;
}

// The song alone, mixed by this thread as no device paces it: `frames` stereo frames from its first
// sound on (empty when it never sounds within a minute of mixing).
std::vector<int16_t> songAloneFromItsFirstSound(const std::string& midi, size_t frames) {
    std::unique_ptr<platform::MidiSynth> synth = platform::createFluidSynth(44100);
    if (!synth || !synth->play(reinterpret_cast<const uint8_t*>(midi.data()), midi.size(), nullptr)) return {};
    platform::Mixer mixer(44100);
    mixer.setStream(synth.get());
    std::vector<int16_t> out;
    std::vector<int16_t> block(1024 * 2);
    for (int blocks = 0; blocks < 60 * 44100 / 1024 && out.size() < frames * 2; ++blocks) {
        mixer.mix(block.data(), 1024);
        auto from = block.begin();
        if (out.empty()) from = std::find_if(block.begin(), block.end(), [](int16_t v) { return v != 0; });
        from -= (from - block.begin()) % 2;
        out.insert(out.end(), from, block.end());
    }
    mixer.setStream(nullptr);
    if (out.size() > frames * 2) out.resize(frames * 2);
    return out.size() == frames * 2 ? out : std::vector<int16_t>{};
}

// The game's menu song on the synthesiser with the game's effects started every few
// hundredths of a second by this thread, through SDL's device into the disk driver's file: from
// the song's first sound on, the capture has no gap of silence, except where the device found
// the mix late (a machine too busy to run the mixing thread in time; the device's own count, not
// a fault here). What is judged is what the mix made, never how often a busy machine lets this
// thread start an effect: the effects start only once the song sounds, so the capture's first sound
// is the song's, and the song's own rests (silence where the song alone is silent, which the
// effects fill only on a quiet machine) are told from the path's gaps by the same song mixed here
// alone. Effects only add sound; a device that found the mix late played silence where it did.
TEST(SdlAudio, TheGamesSongAndEffectsComeThroughWithoutGaps) {
    const std::vector<std::filesystem::path> songs = fixtures::generatedGameFiles("music", ".mid");
    const std::vector<std::filesystem::path> sounds = fixtures::generatedGameFiles("sounds", ".wav");
    if (songs.empty() || sounds.empty()) GTEST_SKIP() << "the game's data is not built";
    std::unique_ptr<platform::MidiSynth> synth = platform::createFluidSynth(44100);
    if (!synth) GTEST_SKIP() << "the TimGM6mb instrument bank is needed";
    DiskCapture capture;
    ASSERT_FALSE(capture.folder.empty());

    platform::Mixer mixer(44100);
    mixer.setStream(synth.get());
    std::vector<platform::Voice*> effects;
    for (const auto& path : sounds)
        if (auto pcm = fixtures::readWav16(path)) effects.push_back(mixer.createVoice(pcm));
    ASSERT_FALSE(effects.empty());
    // The menu's song, the one a player hears longest.
    const auto menu = std::find_if(songs.begin(), songs.end(),
                                   [](const std::filesystem::path& p) { return p.stem() == "menu"; });
    std::ifstream in(menu != songs.end() ? *menu : songs.front(), std::ios::binary);
    const std::string midi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    ASSERT_TRUE(synth->play(reinterpret_cast<const uint8_t*>(midi.data()), midi.size(), &why)) << why;
    auto output = platform::createSdlAudio();
    ASSERT_TRUE(output->open(mixer));

    // Two seconds of the song after its first sound, the effects started meanwhile.
    constexpr size_t kFrameBytes = 4;
    constexpr size_t kWanted = 2 * 44100 * kFrameBytes;
    std::string bytes;
    size_t sound = std::string::npos;
    size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        bytes = readWritten(capture.file);
        sound = firstSoundAt(bytes, kFrameBytes);
        if (sound != std::string::npos && bytes.size() - sound >= kWanted) break;
        if (sound != std::string::npos) mixer.play(effects[next++ % effects.size()], false);
        std::this_thread::sleep_for(std::chrono::milliseconds(sound != std::string::npos ? 30 : 5));
    }
    const platform::AudioBackend::DeviceCounts counts = output->deviceCounts();
    output->close();
    mixer.setStream(nullptr);

    ASSERT_NE(sound, std::string::npos) << "only silence in " << bytes.size() << " bytes";
    ASSERT_GE(bytes.size() - sound, kWanted);
    std::vector<int16_t> stereo(kWanted / 2);
    std::memcpy(stereo.data(), bytes.data() + sound, kWanted);
    // A hundredth of a second of silence is a gap, unless the song alone is silent there too.
    constexpr size_t kGapFrames = 441;
    const std::vector<int16_t> alone = songAloneFromItsFirstSound(midi, kWanted / kFrameBytes);
    ASSERT_EQ(alone.size(), stereo.size()) << "the song alone never sounded";
    const std::vector<size_t> gaps = silentRuns(stereo, kGapFrames);
    std::string where;
    size_t rests = 0;
    for (const size_t frame : gaps) {
        const auto from = alone.begin() + static_cast<std::ptrdiff_t>(frame * 2);
        const bool rest = std::all_of(from, from + kGapFrames * 2, [](int16_t v) { return v == 0; });
        rests += rest ? 1 : 0;
        if (!rest) where += " " + std::to_string(frame * 1000 / 44100) + " ms";
    }
    std::printf("%zu gaps of silence, %zu of them the song's own rests; %llu of %llu device requests found the "
                "mix late; %zu effects started\n",
                gaps.size(), rests, static_cast<unsigned long long>(counts.late),
                static_cast<unsigned long long>(counts.requests), next);
    EXPECT_GT(counts.requests, 0u) << "the device never asked for sound";
    // A device's silence moves what follows it later than the song alone has it, so after a late
    // request a rest may be judged a gap: each late request excuses one.
    EXPECT_LE(static_cast<uint64_t>(gaps.size() - rests), counts.late)
        << "silence the device did not ask for where the song sounds, after its first sound at:" << where;
}

}  // namespace
