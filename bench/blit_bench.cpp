// Throughput of the "Normal" run-length 5-6-5 sprite routines in their plain and SIMD forms on a
// 1024 x 768 surface, in megapixels per second, beside memcpy of the same bytes (the side-by-side
// comparison with pixman and SDL is pixel_speed_bench).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchPixels.h"
#include "RunLengthDisc.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/graphics/CFrame.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr uint32_t kSprite = 256;

void BM_Memcpy(benchmark::State& state)
{
    // The argument is bytes per pixel (2, 3 or 4). At 2 the copy moves 1024 x 768 x 2 = 1,572,864
    // bytes per iteration.
    size_t bytes = size_t(kWidth) * kHeight * static_cast<size_t>(state.range(0));
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    // Every byte width reports the same 786,432 pixels per iteration, so its rate is in the same
    // megapixels as the sprite rows.
    CountPixels(state, int64_t(kWidth) * kHeight);
}

void SpriteBlend(benchmark::State& state, bool simd, float alpha)
{
    RunLengthDisc s = MakeRunLengthDisc(kSprite);
    // Plain routines are forced only while the registry is constructed. The setting is turned off
    // again before the sprite is bound or drawn.
    ForcePlainBlitRoutines(!simd);
    NormalRegistry registry;
    ForcePlainBlitRoutines(false);
    registry.SetAlpha(alpha);
    CFrame sprite, dest;
    if (!BindRunLengthDisc(sprite, s, kSprite)) {
        state.SkipWithError("sprite rows rejected");
        return;
    }
    dest.Create(kWidth, kHeight, 16);
    RandomiseFrame(dest, 2);
    for (auto _ : state) {
        // 256-pixel tiles fit 4 across and 3 down, so the 12 draws cover the 1024 x 768 surface
        // exactly once, matching the pixel count below.
        for (uint32_t y = 0; y + kSprite <= kHeight; y += kSprite)
            for (uint32_t x = 0; x + kSprite <= kWidth; x += kSprite)
                dest.DrawFrame(&sprite, x, y, &registry);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, int64_t(kWidth) * kHeight);
}

// Argument 0 picks the plain routines and 1 the SIMD ones.
void BM_RunLengthSprite565Opaque(benchmark::State& state) { SpriteBlend(state, state.range(0) != 0, 1.0f); }
void BM_RunLengthSprite565HalfAlpha(benchmark::State& state) { SpriteBlend(state, state.range(0) != 0, 0.5f); }

} // namespace

BENCHMARK(BM_Memcpy)->Arg(2)->Arg(3)->Arg(4);
BENCHMARK(BM_RunLengthSprite565Opaque)->Arg(0)->Arg(1);
BENCHMARK(BM_RunLengthSprite565HalfAlpha)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
