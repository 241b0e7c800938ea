// The audio device's buffer and the mix kept ahead of it: the mix ahead covers one whole device
// request and some slack, and a command still reaches the ear within about 120 ms, at every rate.
#include <gtest/gtest.h>

#include "platform/audio/DeviceBuffer.h"

TEST(DeviceBuffer, AboutFortySixMillisecondsWithTheMixAheadOfItUnderAHundredAndTwenty) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint16_t frames;
    };
    const Case cases[] = {
        {"22.05 kHz", 22050, 1024}, {"44.1 kHz", 44100, 2048}, {"48 kHz", 48000, 2048},
        {"96 kHz", 96000, 4096},    {"no rate (the mixer's 44.1 kHz)", 0, 2048},
        {"an absurd rate", 4000000, 8192},
    };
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
        EXPECT_GE(ms, 40.0) << c.name;
        EXPECT_LE(ms, 60.0) << c.name;
        // The longest way from a command to the ear: the wait for the device's next request, the
        // ring after that request, then the device's own buffer.
        const double latency = 1000.0 * static_cast<double>(frames + (ahead - frames) + frames) / c.rate;
        EXPECT_LE(latency, 120.0) << c.name;
    }
}
