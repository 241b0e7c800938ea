// The audio device's request, the sound server's buffer and the mix kept ahead of them: a command
// reaches the ear within 64 ms at every rate, counted in the frames queued ahead of it, while the
// server keeps a plain sound client's slack.
#include <gtest/gtest.h>

#include "platform/audio/DeviceBuffer.h"

TEST(DeviceBuffer, ACommandIsHeardWithinSixtyFourMillisecondsAtEveryRate) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint16_t frames;
    };
    const Case cases[] = {
        {"22.05 kHz", 22050, 256}, {"44.1 kHz", 44100, 512}, {"48 kHz", 48000, 512},
        {"96 kHz", 96000, 1024},   {"no rate (the mixer's 44.1 kHz)", 0, 512},
        {"an absurd rate", 4000000, 2048},
    };
    const uint32_t serverMs = platform::serverBufferMilliseconds();
    EXPECT_GE(serverMs, 46u) << "a plain client's slack against a delay on a busy core";
    for (const Case& c : cases) {
        const uint16_t frames = platform::deviceBufferFrames(c.rate);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(frames & (frames - 1), 0) << c.name << ": a power of two";
        const size_t period = platform::mixPeriodFrames(c.rate);
        const size_t ahead = platform::mixAheadFrames(c.rate);
        EXPECT_GT(period, 0u) << c.name;
        EXPECT_GE(ahead, period) << c.name;
        EXPECT_EQ(ahead % period, 0u) << c.name << ": whole periods";
        if (c.rate < 8000 || c.rate > 200000) continue;
        const double ms = 1000.0 * frames / c.rate;
        EXPECT_GE(ms, 8.0) << c.name;
        EXPECT_LE(ms, 16.0) << c.name;
        // The frames queued ahead of a command at worst: the mix ahead, a device request filled
        // and waiting for the server's room, then the server's buffer.
        const double server = static_cast<double>(c.rate) * serverMs / 1000.0;
        const double latency = 1000.0 * (static_cast<double>(ahead + frames) + server) / c.rate;
        EXPECT_LE(latency, 64.0) << c.name;
    }
}
