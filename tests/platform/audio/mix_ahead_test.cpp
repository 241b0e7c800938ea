// The mix made ahead of the device: the device's requests are all met while the game's thread is
// stopped in the middle of handing over a command, and whether or not the mixing thread is
// scheduled (the device mixes what the ring lacks itself, into the same stream); a period the
// thread is in the middle of holds the device only a bounded time; the game's commands reach the
// mix in order and none is lost when the queue is full, and a command is heard within the ring.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MixAhead.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/audio_fixtures.h"

namespace {

using platform::MixAhead;
using platform::Mixer;
using platform::PcmSamples;

constexpr uint32_t kRate = 44100;
constexpr size_t kPeriod = 256;
constexpr size_t kAhead = 1536;
constexpr size_t kRequest = 1024;

// Stands in for the song: every frame it adds is a quarter of full scale on both channels.
class SteadyStream : public platform::MixerStream {
public:
    void render(float* stereo, int frames) override {
        for (int i = 0; i < frames * 2; ++i) stereo[i] += 0.25f;
    }
};

std::shared_ptr<const PcmSamples> monoSine(size_t frames) {
    return std::make_shared<const PcmSamples>(1, kRate, fixtures::sine(kRate, 441.0, 16000.0, frames));
}

// Waits for `done` (a guard of 20 s against a thread that never gets there, not a measure).
bool waitFor(const std::atomic<bool>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done.load();
}

bool allSounding(const std::vector<int16_t>& stereo) {
    for (int16_t s : stereo)
        if (s == 0) return false;
    return true;
}

TEST(MixAhead, DeviceGetsEveryRequestWhileTheGameIsStoppedInTheMiddleOfACommand) {
    Mixer mixer(kRate);
    SteadyStream song;
    mixer.setStream(&song);
    platform::Voice* v = mixer.createVoice(monoSine(kRate));
    mixer.setLevel(v, -2000);
    mixer.play(v, true);
    MixAhead ahead(mixer, kPeriod, kAhead);
    ahead.startManual();

    // The game's thread stops after writing a command and before handing it over, for as long
    // as the test likes (a preemption at the worst moment).
    std::atomic<bool> paused{false}, resume{false};
    mixer.setPostPauseForTest([&] {
        paused = true;
        while (!resume) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::thread game([&] { mixer.setLevel(v, platform::kSilentLevel); });
    ASSERT_TRUE(waitFor(paused)) << "the game's thread never reached its command";

    // Meanwhile the mixing thread's steps and the device's requests go on, on a thread of their own.
    constexpr int kAsked = 64;
    std::atomic<int> delivered{0};
    std::atomic<bool> deviceDone{false};
    std::thread device([&] {
        std::vector<int16_t> block(kRequest * 2);
        for (int i = 0; i < kAsked; ++i) {
            ahead.step();
            if (ahead.pull(block.data(), kRequest) == kRequest && allSounding(block)) ++delivered;
        }
        deviceDone = true;
    });
    const bool finished = waitFor(deviceDone);
    const int deliveredWhileStopped = delivered.load();
    resume = true;
    game.join();
    device.join();
    EXPECT_TRUE(finished) << "the device's requests waited for the stopped game";
    EXPECT_EQ(deliveredWhileStopped, kAsked);
    EXPECT_EQ(ahead.requests(), static_cast<uint64_t>(kAsked));
    EXPECT_EQ(ahead.shortRequests(), 0u);

    // Handed over at last, the command takes effect: past what was mixed ahead, the song alone.
    std::vector<int16_t> block(kRequest * 2);
    for (int i = 0; i < 3; ++i) {
        ahead.step();
        ahead.pull(block.data(), kRequest);
    }
    EXPECT_EQ(block[0], 8192);
    EXPECT_EQ(block[kRequest * 2 - 1], 8192);
    ahead.stop();
    mixer.setPostPauseForTest(nullptr);
    mixer.setStream(nullptr);
}

// Stands in for a song whose synthesis stalls (its thread preempted in the middle of a period)
// once told to, on the thread that is not the test's device.
class StallingStream : public platform::MixerStream {
public:
    void render(float* stereo, int frames) override {
        if (stall && std::this_thread::get_id() != device) {
            stalled = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < frames * 2; ++i) stereo[i] += 0.25f;
    }
    std::thread::id device;
    std::atomic<bool> stall{false}, stalled{false}, release{false};
};

TEST(MixAhead, ARequestLongerThanTheRingIsWholeWhetherOrNotTheThreadRuns) {
    struct Case {
        const char* name;
        bool thread;
    };
    const Case cases[] = {{"the thread running", true}, {"no thread scheduled", false}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        SteadyStream song;
        mixer.setStream(&song);
        // The ring holds one period; each request asks for four.
        MixAhead ahead(mixer, kPeriod, kPeriod);
        ahead.prime();
        if (c.thread)
            ahead.start(false, nullptr);
        else
            ahead.startManual();
        constexpr int kAsked = 32;
        int whole = 0;
        std::vector<int16_t> block(kPeriod * 4 * 2);
        for (int i = 0; i < kAsked; ++i)
            if (ahead.pull(block.data(), kPeriod * 4) == kPeriod * 4 && allSounding(block)) ++whole;
        ahead.stop();
        mixer.setStream(nullptr);
        EXPECT_EQ(whole, kAsked) << c.name;
        EXPECT_EQ(ahead.shortRequests(), 0u) << c.name;
        EXPECT_EQ(ahead.selfMixedRequests(), c.thread ? ahead.selfMixedRequests() : uint64_t{kAsked}) << c.name;
    }
}

// The device and the thread never mix at once: a device short of frames while the thread is in
// the middle of a period waits for that period (and plays it), up to a bound, then plays silence.
TEST(MixAhead, ADeviceWaitsForAPeriodTheThreadIsMakingOnlyABoundedTime) {
    struct Case {
        const char* name;
        bool releasedInTime;  // the stalled period ends while the device waits
    };
    const Case cases[] = {{"the period ends in time", true}, {"the period stalls for good", false}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        StallingStream song;
        song.device = std::this_thread::get_id();
        mixer.setStream(&song);
        MixAhead ahead(mixer, kPeriod, kPeriod);
        // In time: a guard against a thread that never comes; else a bound the test waits out.
        ahead.setLongestWaitForTest(c.releasedInTime ? 20.0 : 0.05);
        ahead.prime();
        ahead.start(false, nullptr);
        song.stall = true;
        std::vector<int16_t> block(kRequest * 2, 1);
        // Takes the ring's period; the thread wakes to make the next and stalls in the middle.
        ASSERT_EQ(ahead.pull(block.data(), kPeriod), kPeriod) << c.name;
        for (int i = 0; i < 20000 && !song.stalled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(song.stalled) << c.name << ": the thread never started its period";
        std::thread releaser;
        if (c.releasedInTime)
            releaser = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                song.release = true;
            });
        const size_t got = ahead.pull(block.data(), kRequest);
        const bool whileStalled = !song.release;
        song.release = true;
        if (releaser.joinable()) releaser.join();
        ahead.stop();
        mixer.setStream(nullptr);
        if (c.releasedInTime) {
            EXPECT_EQ(got, kRequest) << c.name;
            EXPECT_TRUE(allSounding(block)) << c.name << ": the thread's period, then the device's own mix";
            EXPECT_EQ(ahead.shortRequests(), 0u) << c.name;
        } else {
            EXPECT_TRUE(whileStalled) << c.name << ": the device waited out the stalled period";
            EXPECT_EQ(got, 0u) << c.name;
            EXPECT_EQ(ahead.shortRequests(), 1u) << c.name;
            EXPECT_EQ(block[0], 0) << c.name << ": silence for what the stalled mix never made";
            EXPECT_EQ(block[kRequest * 2 - 1], 0) << c.name;
        }
    }
}

// A device on a manual clock (a request every `request` frames of its time) against a mixing
// thread scheduled only at the ticks a case names, as a busy core would: whatever the schedule,
// every request is whole and the device's stream is, frame for frame, the mix one thread alone
// makes; with the thread scheduled after every request, as the ring's size is meant for, the
// device only copies.
TEST(MixAhead, TheDevicesStreamNeverDependsOnTheMixingThreadBeingScheduled) {
    struct Case {
        const char* name;
        int threadEvery;  // the thread runs after every n-th request; 0 never
        bool deviceOnlyCopies;
    };
    const Case cases[] = {
        {"the thread after every request", 1, true},
        {"the thread after every third request", 3, false},
        {"the thread never scheduled", 0, false},
    };
    const size_t request = platform::deviceBufferFrames(kRate);
    const size_t period = platform::mixPeriodFrames(kRate);
    const size_t ring = platform::mixAheadFrames(kRate, request);
    constexpr int kRequests = 200;
    // The same voices and song mixed in one go by the test: the stream that should come out.
    auto makeMixer = [](Mixer& mixer, SteadyStream& song, const std::shared_ptr<const PcmSamples>& pcm) {
        mixer.setStream(&song);
        mixer.setStreamLevel(-1200);
        platform::Voice* v = mixer.createVoice(pcm);
        mixer.setLevel(v, -300);
        mixer.setFrequency(v, 30000);
        mixer.play(v, true);
    };
    const auto pcm = monoSine(kRate / 3);
    std::vector<int16_t> reference(kRequests * request * 2);
    {
        Mixer mixer(kRate);
        SteadyStream song;
        makeMixer(mixer, song, pcm);
        // In the thread's own periods: where each period starts changes nothing in a steady mix.
        for (size_t at = 0; at < kRequests * request; at += period)
            mixer.mix(reference.data() + at * 2, static_cast<int>(period));
        mixer.setStream(nullptr);
    }
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        SteadyStream song;
        makeMixer(mixer, song, pcm);
        MixAhead ahead(mixer, period, ring);
        ahead.prime();
        ahead.startManual();
        std::vector<int16_t> played(kRequests * request * 2);
        size_t whole = 0;
        for (int tick = 1; tick <= kRequests; ++tick) {
            whole += ahead.pull(played.data() + (tick - 1) * request * 2, request) == request;
            if (c.threadEvery && tick % c.threadEvery == 0) ahead.step();
        }
        ahead.stop();
        mixer.setStream(nullptr);
        EXPECT_EQ(whole, static_cast<size_t>(kRequests)) << c.name;
        EXPECT_EQ(ahead.shortRequests(), 0u) << c.name;
        EXPECT_TRUE(played == reference) << c.name << ": the stream differs from one thread's mix";
        if (c.deviceOnlyCopies)
            EXPECT_EQ(ahead.selfMixedRequests(), 0u) << c.name;
        else
            EXPECT_GT(ahead.selfMixedRequests(), 0u) << c.name;
    }
}

TEST(MixerCommands, ReachTheMixInOrderAndNoneIsLostWhenTheQueueIsFull) {
    Mixer mixer(kRate);
    platform::Voice* v = mixer.createVoice(monoSine(kRate));
    MixAhead ahead(mixer, kPeriod, kAhead);
    ahead.startManual();
    // A voice made, played and released before the mix hears of it is still whole when it does.
    platform::Voice* brief = mixer.createVoice(monoSine(100));
    mixer.play(brief, false);
    mixer.releaseVoice(brief);

    mixer.play(v, true);
    testing::internal::CaptureStderr();
    // Three queues' worth with nobody mixing, then the level that counts: handed over out of
    // order, an earlier level would win.
    for (size_t i = 0; i < 3 * Mixer::kQueuedCommands; ++i) mixer.setLevel(v, i % 2 ? -2000 : -4000);
    mixer.setLevel(v, -600);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GT(mixer.commandsWaiting(), 0u);
    size_t lines = 0;
    for (size_t at = said.find("audio: the mix is"); at != std::string::npos; at = said.find("audio: the mix is", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;

    // The mix catches up a queue at a time; each call of the game's hands over what then fits.
    for (int step = 0; step < 8 && mixer.commandsApplied() < mixer.commandsIssued(); ++step) {
        ahead.step();
        mixer.setStreamLevel(0);
    }
    ahead.step();
    EXPECT_EQ(mixer.commandsWaiting(), 0u);
    EXPECT_EQ(mixer.commandsApplied(), mixer.commandsIssued());
    EXPECT_EQ(mixer.level(v), -600);

    // Past what was mixed ahead, the voice sounds at the last level.
    std::vector<int16_t> block(kRequest * 2);
    for (int i = 0; i < 3; ++i) {
        ahead.pull(block.data(), kRequest);
        ahead.step();
    }
    const double expected = 16000.0 / std::sqrt(2.0) * Mixer::gainForLevel(-600);
    EXPECT_NEAR(fixtures::rms(block, 0), expected, expected * 0.02);
    ahead.stop();
}

TEST(MixerCommands, APlayIsHeardWithinTheMixAhead) {
    struct Case {
        const char* name;
        size_t afterFrames;  // frames the device took since the ring was last full
    };
    // Posted just after a fill (the worst moment), and half a request later.
    const Case cases[] = {{"just after a fill", 0}, {"half a request later", kRequest / 2}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        platform::Voice* v = mixer.createVoice(monoSine(kRate));
        MixAhead ahead(mixer, kPeriod, kAhead);
        ahead.startManual();
        ahead.step();
        std::vector<int16_t> block(kRequest * 2);
        if (c.afterFrames) ahead.pull(block.data(), c.afterFrames);
        mixer.play(v, true);
        // Frames the device takes, a request at a time with the mixing step after each, before
        // the first that sounds.
        size_t before = 0;
        bool heard = false;
        for (int request = 0; request < 8 && !heard; ++request) {
            ahead.pull(block.data(), kRequest);
            ahead.step();
            for (size_t i = 0; i < kRequest && !heard; ++i) {
                if (block[i * 2] != 0 || block[i * 2 + 1] != 0)
                    heard = true;
                else
                    ++before;
            }
        }
        ASSERT_TRUE(heard) << c.name;
        // The sine's first frame is 0: the play starts one frame before the first that sounds.
        const size_t latency = before - 1 + c.afterFrames;
        EXPECT_LE(latency, ahead.aheadFrames()) << c.name;
        EXPECT_EQ(latency % kPeriod, 0u) << c.name << ": a command takes effect at a period's start";
        ahead.stop();
    }
}

}  // namespace
