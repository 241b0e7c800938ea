// The audio device's buffer length, and the mix ahead of it.
#include "platform/audio/DeviceBuffer.h"

namespace platform {

uint16_t deviceBufferFrames(uint32_t outputRate) {
    // 2048 frames at 44.1 kHz: the power of two nearest 46 ms at any rate, from 256 to 8192 frames.
    constexpr uint32_t kMicroseconds = 46440;
    const uint64_t wanted = static_cast<uint64_t>(outputRate ? outputRate : 44100) * kMicroseconds / 1000000;
    uint32_t frames = 256;
    // Up while the next power of two is nearer (by ratio) than this one: wanted > frames * sqrt 2.
    while (frames < 8192 && wanted * wanted > 2ull * frames * frames) frames *= 2;
    return static_cast<uint16_t>(frames);
}

size_t mixPeriodFrames(uint32_t outputRate) { return deviceBufferFrames(outputRate) / 4u; }

size_t mixAheadFrames(uint32_t outputRate) {
    return deviceBufferFrames(outputRate) + 2 * mixPeriodFrames(outputRate);
}

}  // namespace platform
