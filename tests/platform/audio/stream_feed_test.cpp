// The sound server output's write step on a stand-in stream: every frame the server asks for is
// written, in whatever room the stream lends, with the mix (never silence), the game's commands
// applied in their order; and with no server the output refuses at once and the choice at start
// falls back to SDL's.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/StreamFeed.h"
#include "platform/audio/audio_fixtures.h"

namespace {

constexpr uint32_t kRate = 44100;

// Lends at most `roomFrames` at a time and keeps what it is handed; refuses after `refuseAfter`
// writes (-1: never).
class FakeStream : public platform::PlaybackStream {
public:
    FakeStream(size_t askedBytes, size_t roomFrames, int refuseAfter = -1)
        : asked_(askedBytes), room_(roomFrames * 4), refuseAfter_(refuseAfter) {}
    size_t writableBytes() override { return asked_; }
    void* beginWrite(size_t& bytes) override {
        if (refuseAfter_ >= 0 && writes >= refuseAfter_) return nullptr;
        // A lent room may be larger than asked, as libpulse's may.
        bytes = room_;
        lent_.assign(room_ / 2, 0x5555);
        return lent_.data();
    }
    bool commitWrite(void* data, size_t bytes) override {
        EXPECT_EQ(data, lent_.data());
        EXPECT_LE(bytes, room_);
        const int16_t* s = static_cast<const int16_t*>(data);
        written.insert(written.end(), s, s + bytes / 2);
        asked_ -= std::min(asked_, bytes);
        ++writes;
        return true;
    }
    std::vector<int16_t> written;
    int writes = 0;

private:
    size_t asked_;
    const size_t room_;
    const int refuseAfter_;
    std::vector<int16_t> lent_;
};

std::shared_ptr<const platform::PcmSamples> tone() {
    return std::make_shared<const platform::PcmSamples>(1, kRate, fixtures::sine(kRate, 441.0, 8000.0, kRate));
}

// The same voice mixed in one go, on the game's own thread: what the stream must have received.
std::vector<int16_t> reference(size_t frames, uint32_t hz) {
    platform::Mixer mixer(kRate);
    platform::Voice* v = mixer.createVoice(tone());
    mixer.setFrequency(v, hz);
    mixer.play(v, true);
    std::vector<int16_t> out(frames * 2);
    mixer.mix(out.data(), static_cast<int>(frames));
    return out;
}

TEST(StreamFeed, WritesTheWholeRequestWithTheMix) {
    struct Case {
        size_t askedBytes;
        size_t roomFrames;
        size_t pieceFrames;
        int refuseAfter;
        size_t expectedFrames;
    };
    const Case cases[] = {
        {2028 * 4, 4096, 256, -1, 2028},  // one room, several pieces
        {2028 * 4, 300, 64, -1, 2028},    // rooms smaller than the request
        {1000 * 4 + 3, 4096, 256, -1, 1000},  // a part frame is left for the next request
        {7 * 4, 4096, 256, -1, 7},
        {0, 4096, 256, -1, 0},
        {2028 * 4, 300, 256, 2, 600},     // the stream refuses after two rooms: no more is mixed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.askedBytes << " bytes asked, rooms of " << c.roomFrames);
        platform::Mixer mixer(kRate);
        mixer.attachMixingThread(true);
        platform::Voice* v = mixer.createVoice(tone());
        // A rate that is no whole step, so a piece that lost its place would show.
        mixer.setFrequency(v, 30011);
        mixer.play(v, true);
        FakeStream stream(c.askedBytes, c.roomFrames, c.refuseAfter);
        EXPECT_EQ(platform::feedStream(stream, mixer, c.pieceFrames), c.expectedFrames);
        const std::vector<int16_t> expected = reference(c.expectedFrames, 30011);
        ASSERT_EQ(stream.written.size(), expected.size());
        EXPECT_TRUE(stream.written == expected);
        if (c.expectedFrames > 100) EXPECT_GT(fixtures::rms(stream.written, 0), 1000.0);
        mixer.attachMixingThread(false);
    }
}

TEST(StreamFeed, AppliesTheGamesCommandsInOrderBeforeMixing) {
    // Each sequence ends in the state named: the last command wins, whatever came before.
    struct Case {
        std::vector<int32_t> levels;
        bool sounding;
    };
    const Case cases[] = {
        {{platform::kSilentLevel, 0}, true},
        {{0, platform::kSilentLevel}, false},
        {{platform::kSilentLevel, -600, 0}, true},
    };
    for (const Case& c : cases) {
        platform::Mixer mixer(kRate);
        mixer.attachMixingThread(true);
        platform::Voice* v = mixer.createVoice(tone());
        for (int32_t level : c.levels) mixer.setLevel(v, level);
        mixer.play(v, true);
        // Queued, not applied, until the server asks.
        EXPECT_EQ(mixer.commandsApplied(), 0u);
        FakeStream stream(512 * 4, 4096);
        ASSERT_EQ(platform::feedStream(stream, mixer), 512u);
        EXPECT_EQ(mixer.commandsApplied(), mixer.commandsIssued());
        EXPECT_EQ(fixtures::rms(stream.written, 0) > 1000.0, c.sounding) << c.levels.back();
        mixer.attachMixingThread(false);
    }
}

// Sets a variable for the test's length, and restores it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(PulseOutput, WithoutAServerRefusesAndTheChoiceFallsBackToSdl) {
    const ScopedVariable server("PULSE_SERVER", "unix:/nonexistent/pelmo-no-server");
    const ScopedVariable forced("PELMO_AUDIO", nullptr);
    EXPECT_FALSE(platform::pulseServerAnswers());

    platform::Mixer mixer(kRate);
    auto output = platform::createPulseAudio();
    EXPECT_STREQ(output->name(), "pulse");
    EXPECT_FALSE(output->open(mixer));
    output->close();

    struct Case {
        const char* sdlDriver;
        const char* expected;
    };
    const Case cases[] = {{nullptr, "sdl"}, {"dummy", "sdl"}};
    for (const Case& c : cases) {
        const ScopedVariable driver("SDL_AUDIODRIVER", c.sdlDriver);
        platform::setAudioBackend(nullptr);
        ASSERT_TRUE(platform::startAudioBackend(nullptr));
        ASSERT_NE(platform::currentAudioBackend(), nullptr);
        EXPECT_STREQ(platform::currentAudioBackend()->name(), c.expected);
    }
    platform::stopAudioBackend();
}

// A server that takes the connection and never answers (stopped with SIGSTOP, stuck): SDL's outputs
// would wait on it with no bound, so the choice is the silent output on the audio clock, said on a
// line; a named SDL driver is still kept.
TEST(PulseOutput, AServerThatTakesTheConnectionAndNeverAnswersLeavesTheGameSilentNotWaiting) {
    const std::string path = ::testing::TempDir() + "pelmo-stalled-" + std::to_string(::getpid()) + ".sock";
    ::unlink(path.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);  // the kernel takes the connections; nobody answers

    const ScopedVariable server("PULSE_SERVER", ("unix:" + path).c_str());
    const ScopedVariable forced("PELMO_AUDIO", nullptr);
    bool stalled = false;
    EXPECT_FALSE(platform::pulseServerAnswers(&stalled));
    EXPECT_TRUE(stalled);
    {
        const ScopedVariable driver("SDL_AUDIODRIVER", nullptr);
        platform::setAudioBackend(nullptr);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(platform::startAudioBackend(nullptr));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(platform::currentAudioBackend(), nullptr);
        EXPECT_STREQ(platform::currentAudioBackend()->name(), "headless");
        EXPECT_NE(said.find("did not answer; the game runs without sound"), std::string::npos) << said;
    }
    {
        const ScopedVariable driver("SDL_AUDIODRIVER", "dummy");
        platform::setAudioBackend(nullptr);
        ASSERT_TRUE(platform::startAudioBackend(nullptr));
        EXPECT_STREQ(platform::currentAudioBackend()->name(), "sdl");
    }
    platform::stopAudioBackend();
    ::close(listener);
    ::unlink(path.c_str());

    // Where nothing takes the connection, nothing is called stalled.
    const ScopedVariable none("PULSE_SERVER", "unix:/nonexistent/pelmo-no-server");
    EXPECT_FALSE(platform::pulseServerAnswers(&stalled));
    EXPECT_FALSE(stalled);
}

}  // namespace
