// The audio device's request, the sound server's buffer and the ring kept ahead of them: the ring
// holds more than one request, and a command still reaches the ear within 63 ms at every rate,
// counted in the frames queued ahead of it, while the server keeps a plain sound client's slack.
#include <gtest/gtest.h>

#include "platform/audio/DeviceBuffer.h"

TEST(DeviceBuffer, TheRingHoldsMoreThanARequestAndACommandIsHeardWithinSixtyThreeMilliseconds) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint16_t frames;
    };
    const Case cases[] = {
        {"22.05 kHz", 22050, 128}, {"44.1 kHz", 44100, 256}, {"48 kHz", 48000, 256},
        {"96 kHz", 96000, 512},    {"no rate (the mixer's 44.1 kHz)", 0, 256},
        {"an absurd rate", 4000000, 1024},
    };
    const uint32_t serverMs = platform::serverBufferMilliseconds();
    EXPECT_GE(serverMs, 46u) << "a plain client's slack against a delay on a busy core";
    for (const Case& c : cases) {
        const uint16_t frames = platform::deviceBufferFrames(c.rate);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(frames & (frames - 1), 0) << c.name << ": a power of two";
        const size_t period = platform::mixPeriodFrames(c.rate);
        const size_t ahead = platform::mixAheadFrames(c.rate, frames);
        EXPECT_GT(period, 0u) << c.name;
        EXPECT_GT(ahead, frames) << c.name << ": more than one device request";
        EXPECT_EQ(ahead % period, 0u) << c.name << ": whole periods";
        if (c.rate < 8000 || c.rate > 200000) continue;
        const double ms = 1000.0 * frames / c.rate;
        EXPECT_GE(ms, 4.0) << c.name;
        EXPECT_LE(ms, 8.0) << c.name;
        // The frames queued ahead of a command at worst: the ring, a device request filled and
        // waiting for the server's room, then the server's buffer.
        const double server = static_cast<double>(c.rate) * serverMs / 1000.0;
        const double latency = 1000.0 * (static_cast<double>(ahead + frames) + server) / c.rate;
        EXPECT_LE(latency, 63.0) << c.name;
        EXPECT_NEAR(platform::commandLatencyMilliseconds(c.rate, frames), latency, 0.01) << c.name;
    }
}

TEST(DeviceBuffer, TheRingIsSizedFromTheRequestTheDeviceWasGiven) {
    struct Case {
        const char* name;
        size_t request;
        size_t ring;
    };
    // At 44.1 kHz, periods of 128 frames: a request and a period more, rounded up to whole periods.
    const Case cases[] = {
        {"the request asked for", 256, 384},
        {"a device that gave twice that", 512, 640},
        {"an uneven request", 300, 512},
        {"the headless clock's 10 ms", 441, 640},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::mixAheadFrames(44100, c.request), c.ring) << c.name;
}
