// The audio device's buffer length, and the mix ahead of it.
#include "platform/audio/DeviceBuffer.h"

namespace platform {

uint16_t deviceBufferFrames(uint32_t outputRate) {
    // 512 frames at 44.1 kHz: the power of two nearest 11.6 ms at any rate, from 128 to 4096 frames.
    constexpr uint32_t kMicroseconds = 11610;
    const uint64_t wanted = static_cast<uint64_t>(outputRate ? outputRate : 44100) * kMicroseconds / 1000000;
    uint32_t frames = 128;
    // Up while the next power of two is nearer (by ratio) than this one: wanted > frames * sqrt 2.
    while (frames < 4096 && wanted * wanted > 2ull * frames * frames) frames *= 2;
    return static_cast<uint16_t>(frames);
}

size_t mixPeriodFrames(uint32_t outputRate) { return deviceBufferFrames(outputRate) / 4u; }

size_t mixAheadFrames(uint32_t outputRate) {
    return deviceBufferFrames(outputRate) + 2 * mixPeriodFrames(outputRate);
}

uint32_t serverBufferMilliseconds() { return 40; }

}  // namespace platform
