// The audio device's requests, the mix kept ahead of them and the sound server's buffer: the mix
// ahead covers one whole device request and some slack, the server holds more than a request for
// a busy computer, and a command still reaches the ear within about 60 ms, at every rate.
#include <gtest/gtest.h>

#include "platform/audio/DeviceBuffer.h"

TEST(DeviceBuffer, SmallRequestsADeeperServerBufferAndACommandHeardWithinSixty) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint16_t frames;
    };
    const Case cases[] = {
        {"11.025 kHz", 11025, 128}, {"22.05 kHz", 22050, 256}, {"44.1 kHz", 44100, 512},
        {"48 kHz", 48000, 512},     {"96 kHz", 96000, 1024},   {"no rate (the mixer's 44.1 kHz)", 0, 512},
        {"an absurd rate", 4000000, 4096},
    };
    const uint32_t serverMs = platform::serverBufferMilliseconds();
    for (const Case& c : cases) {
        const uint16_t frames = platform::deviceBufferFrames(c.rate);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(frames & (frames - 1), 0) << c.name << ": a power of two";
        const size_t period = platform::mixPeriodFrames(c.rate);
        const size_t ahead = platform::mixAheadFrames(c.rate);
        EXPECT_GT(period, 0u) << c.name;
        // Each request takes a whole device buffer out of the ring, which must hold it and more.
        EXPECT_GE(ahead, frames + period) << c.name;
        EXPECT_EQ(ahead % period, 0u) << c.name << ": whole periods";
        if (c.rate < 8000 || c.rate > 200000) continue;
        const double ms = 1000.0 * frames / c.rate;
        EXPECT_GE(ms, 10.0) << c.name;
        EXPECT_LE(ms, 15.0) << c.name;
        // The server's slack against a busy core is worth having only if it is well over a request.
        EXPECT_GE(static_cast<double>(serverMs), 3.0 * ms) << c.name;
        // The longest way from a command to the ear: the wait for the device's next request, the
        // ring after that request, then the sound server's buffer.
        const double latency = 1000.0 * static_cast<double>(frames + (ahead - frames)) / c.rate + serverMs;
        EXPECT_LE(latency, 60.0) << c.name;
    }
}
