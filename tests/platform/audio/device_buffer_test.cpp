// The audio device's request, the sound server's buffer and the ring kept ahead of them: a request
// holds at least what the server asks for at a time, and a command still reaches the ear within
// 63 ms at every rate, counted in the frames queued ahead of it.
#include <gtest/gtest.h>

#include "platform/audio/DeviceBuffer.h"

TEST(DeviceBuffer, ARequestCoversTheServersAskAndACommandIsHeardWithinSixtyThreeMilliseconds) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint16_t frames;
    };
    const Case cases[] = {
        {"22.05 kHz", 22050, 512},  {"44.1 kHz", 44100, 1024}, {"48 kHz", 48000, 1024},
        {"96 kHz", 96000, 2048},    {"no rate (the mixer's 44.1 kHz)", 0, 1024},
        {"an absurd rate", 4000000, 4096},
    };
    const uint32_t serverMs = platform::serverBufferMilliseconds();
    for (const Case& c : cases) {
        const uint16_t frames = platform::deviceBufferFrames(c.rate);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(frames & (frames - 1), 0) << c.name << ": a power of two";
        const size_t period = platform::mixPeriodFrames(c.rate);
        const size_t ahead = platform::mixAheadFrames(c.rate, frames);
        EXPECT_GT(period, 0u) << c.name;
        EXPECT_GE(ahead, period) << c.name << ": at least a period";
        EXPECT_EQ(ahead % period, 0u) << c.name << ": whole periods";
        if (c.rate < 8000 || c.rate > 200000) continue;
        // The server asks for a quarter of its buffer at a time; a device request shorter than
        // that is written one per server event, and the stream's fill sinks.
        const double server = static_cast<double>(c.rate) * serverMs / 1000.0;
        EXPECT_GE(static_cast<double>(frames), server / 4.0 * 1.5) << c.name << ": room over the server's ask";
        // The frames queued ahead of a command at worst: the ring, a device request filled and
        // waiting for the server's room, then the server's buffer.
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
    // At 44.1 kHz, periods of 64 frames: whole periods up to 63 ms with the request and the
    // server's buffer, and one period at least.
    const Case cases[] = {
        {"the request asked for", 1024, 64},
        {"a device that gave half that", 512, 576},
        {"a device that gave twice that", 2048, 64},
        {"the headless clock's 10 ms", 441, 640},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::mixAheadFrames(44100, c.request), c.ring) << c.name;
}
