// The audio device's request length, the sound server's buffer, and the ring mixed ahead of them.
#include "platform/audio/DeviceBuffer.h"

namespace platform {

namespace {

constexpr double kMostCommandLatencyMs = 63.0;

uint32_t rateOrDefault(uint32_t outputRate) { return outputRate ? outputRate : 44100; }

}  // namespace

uint16_t deviceBufferFrames(uint32_t outputRate) {
    // 1024 frames at 44.1 kHz: the power of two nearest 23.2 ms at any rate, from 128 to 4096 frames.
    constexpr uint32_t kMicroseconds = 23220;
    const uint64_t wanted = static_cast<uint64_t>(rateOrDefault(outputRate)) * kMicroseconds / 1000000;
    uint32_t frames = 128;
    // Up while the next power of two is nearer (by ratio) than this one: wanted > frames * sqrt 2.
    while (frames < 4096 && wanted * wanted > 2ull * frames * frames) frames *= 2;
    return static_cast<uint16_t>(frames);
}

uint32_t serverBufferMilliseconds() { return 38; }

size_t mixPeriodFrames(uint32_t outputRate) { return deviceBufferFrames(outputRate) / 16u; }

size_t mixAheadFrames(uint32_t outputRate, size_t requestFrames) {
    const double rate = rateOrDefault(outputRate);
    const size_t period = mixPeriodFrames(outputRate);
    const double left = (kMostCommandLatencyMs - serverBufferMilliseconds()) * rate / 1000.0 -
                        static_cast<double>(requestFrames);
    const size_t periods = left > static_cast<double>(period) ? static_cast<size_t>(left) / period : 1u;
    return periods * period;
}

double commandLatencyMilliseconds(uint32_t outputRate, size_t requestFrames) {
    const double rate = rateOrDefault(outputRate);
    const double frames = static_cast<double>(mixAheadFrames(outputRate, requestFrames) + requestFrames);
    return 1000.0 * frames / rate + serverBufferMilliseconds();
}

}  // namespace platform
