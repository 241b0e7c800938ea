// The audio device's request length, the sound server's buffer, and the ring mixed ahead of them.
#include "platform/audio/DeviceBuffer.h"

namespace platform {

uint16_t deviceBufferFrames(uint32_t outputRate) {
    // 256 frames at 44.1 kHz: the power of two nearest 5.8 ms at any rate, from 64 to 1024 frames.
    constexpr uint32_t kMicroseconds = 5805;
    const uint64_t wanted = static_cast<uint64_t>(outputRate ? outputRate : 44100) * kMicroseconds / 1000000;
    uint32_t frames = 64;
    // Up while the next power of two is nearer (by ratio) than this one: wanted > frames * sqrt 2.
    while (frames < 1024 && wanted * wanted > 2ull * frames * frames) frames *= 2;
    return static_cast<uint16_t>(frames);
}

uint32_t serverBufferMilliseconds() { return 46; }

size_t mixPeriodFrames(uint32_t outputRate) { return deviceBufferFrames(outputRate) / 2u; }

size_t mixAheadFrames(uint32_t outputRate, size_t requestFrames) {
    const size_t period = mixPeriodFrames(outputRate);
    return (requestFrames + period + period - 1) / period * period;
}

double commandLatencyMilliseconds(uint32_t outputRate, size_t requestFrames) {
    const double rate = outputRate ? outputRate : 44100;
    const double frames = static_cast<double>(mixAheadFrames(outputRate, requestFrames) + requestFrames);
    return 1000.0 * frames / rate + serverBufferMilliseconds();
}

}  // namespace platform
