// Helpers the pixel benchmarks share: random pixel buffers and the megapixels-per-second counter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

// Builds a w by h buffer of pixels from a Mersenne Twister seeded with seed, so the same seed
// always gives the same buffer, each pixel one full 32-bit draw.
inline std::vector<uint32_t> RandomPixels(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (uint32_t& p : out)
        p = rng();
    return out;
}

// The counter is pixelsPerIteration in millions, turned into a rate over the iterations and their
// time, so it reads megapixels per second.
inline void CountPixels(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(pixelsPerIteration) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
