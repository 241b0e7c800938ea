// The audio device's request length, the sound server's buffer, and the mix ahead of them.
#include "platform/audio/DeviceBuffer.h"

namespace platform {

uint16_t deviceBufferFrames(uint32_t outputRate) {
    // 512 frames at 44.1 kHz: the power of two nearest 11.6 ms at any rate, from 128 to 2048 frames.
    constexpr uint32_t kMicroseconds = 11610;
    const uint64_t wanted = static_cast<uint64_t>(outputRate ? outputRate : 44100) * kMicroseconds / 1000000;
    uint32_t frames = 128;
    // Up while the next power of two is nearer (by ratio) than this one: wanted > frames * sqrt 2.
    while (frames < 2048 && wanted * wanted > 2ull * frames * frames) frames *= 2;
    return static_cast<uint16_t>(frames);
}

uint32_t serverBufferMilliseconds() { return 46; }

size_t mixPeriodFrames(uint32_t outputRate) { return deviceBufferFrames(outputRate) / 2u; }

size_t mixAheadFrames(uint32_t outputRate) { return mixPeriodFrames(outputRate); }

}  // namespace platform
