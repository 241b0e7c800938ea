// The audio device's buffer: long enough to ride out a busy desktop's late wake-ups, short enough
// that an effect is heard with its picture, at every output rate.
#include <gtest/gtest.h>

#include "platform/audio/DeviceBuffer.h"

TEST(DeviceBuffer, HoldsAboutFortySixMillisecondsAtEveryRate) {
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
        if (c.rate < 8000 || c.rate > 200000) continue;
        // A buffer of 23 ms broke up behind a sound server on a loaded machine; one much over
        // 60 ms makes effects late against their pictures.
        const double ms = 1000.0 * frames / c.rate;
        EXPECT_GE(ms, 40.0) << c.name;
        EXPECT_LE(ms, 60.0) << c.name;
    }
}
