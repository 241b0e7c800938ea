// The game's source of random numbers, handed to whatever draws them so tests can script the draws.
#pragma once

#include <cstdint>

class RandomSource {
public:
    static constexpr int kMax = 0x7FFF;

    virtual ~RandomSource() = default;
    // One value 0 to 32767, as the runtime's rand() gives.
    virtual int next() = 0;
    // A uniform value in [lo, hi) in steps of 0.001, drawn by the engine's rule.
    float randomFloat(float lo, float hi);
};

// The engine's process-wide 15-bit generator (seeded by the engine's seedRandom).
class EngineRandom final : public RandomSource {
public:
    int next() override;
};

// A 15-bit linear congruential generator with its own state: same sequence as the engine's for
// the same seed, without disturbing the engine's.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : state_(seed) {}
    int next() override;

private:
    uint32_t state_;
};
