// The 15-bit linear congruential generator the engine's random numbers are defined by
// (values 0 to 32767), independent of the C library's rand.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kRandMax = 0x7FFF;

void seedRandom(uint32_t seed);
int nextRandom();

// A generator with its own state, for code that must not disturb the shared one.
struct Lcg15 {
    uint32_t state = 1;
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

}  // namespace platform
