// Throughput of the "Normal" converters and span routines on a 1024 x 768 surface, in megapixels per
// second, beside memcpy of the same bytes and SDL's own conversion and blit on the same data.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "blit/BlitTables.h"
#include "blit/NormalRegistry.h"
#include "blit/PixelFormat.h"
#include "graphics/CFrame.h"
#include "RunLengthDisc.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr uint32_t kSprite = 256;

void Randomise(CFrame& frame, uint32_t seed)
{
    std::mt19937 rng(seed);
    uint32_t bytes = frame.GetWidth() * frame.GetHeight() * frame.GetBytesPerPixel();
    for (uint32_t i = 0; i < bytes; ++i)
        frame.GetPixels()[i] = static_cast<uint8_t>(rng());
}

void CountPixels(benchmark::State& state, uint64_t pixelsPerIteration)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(pixelsPerIteration) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BlitWhole(benchmark::State& state, uint32_t destBits)
{
    CFrame source, dest;
    source.Create(kWidth, kHeight, 16);
    dest.Create(kWidth, kHeight, destBits);
    Randomise(source, 1);
    NormalRegistry& normal = NormalRegistry::Instance();
    for (auto _ : state) {
        dest.DrawFrame(&source, 0, 0, &normal);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, uint64_t(kWidth) * kHeight);
}

void BM_Normal565To32(benchmark::State& state) { BlitWhole(state, 32); }
void BM_Normal565To24(benchmark::State& state) { BlitWhole(state, 24); }

void BM_Memcpy(benchmark::State& state)
{
    size_t bytes = size_t(kWidth) * kHeight * static_cast<size_t>(state.range(0));
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    CountPixels(state, uint64_t(kWidth) * kHeight);
}

void SdlConvert(benchmark::State& state, Uint32 destFormat, int destBytes)
{
    CFrame source;
    source.Create(kWidth, kHeight, 16);
    Randomise(source, 1);
    std::vector<uint8_t> dest(size_t(kWidth) * kHeight * destBytes);
    for (auto _ : state) {
        SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_RGB565, source.GetPixels(), kWidth * 2, destFormat,
                          dest.data(), kWidth * destBytes);
        benchmark::DoNotOptimize(dest.data());
    }
    CountPixels(state, uint64_t(kWidth) * kHeight);
}

void BM_SdlConvert565To32(benchmark::State& state) { SdlConvert(state, SDL_PIXELFORMAT_ARGB8888, 4); }
void BM_SdlConvert565To24(benchmark::State& state) { SdlConvert(state, SDL_PIXELFORMAT_BGR24, 3); }

void SpriteBlend(benchmark::State& state, bool simd, float alpha)
{
    RunLengthDisc s = MakeRunLengthDisc(kSprite);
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
    Randomise(dest, 2);
    for (auto _ : state) {
        for (uint32_t y = 0; y + kSprite <= kHeight; y += kSprite)
            for (uint32_t x = 0; x + kSprite <= kWidth; x += kSprite)
                dest.DrawFrame(&sprite, x, y, &registry);
        benchmark::DoNotOptimize(dest.GetPixels());
    }
    CountPixels(state, uint64_t(kWidth) * kHeight);
}

void BM_RunLengthSprite565Opaque(benchmark::State& state) { SpriteBlend(state, state.range(0) != 0, 1.0f); }
void BM_RunLengthSprite565HalfAlpha(benchmark::State& state) { SpriteBlend(state, state.range(0) != 0, 0.5f); }

// SDL's nearest counterpart: a colour-keyed, run-length-accelerated 565 surface blitted 12 times,
// and the same surface blended at half alpha.
void SdlSprite(benchmark::State& state, bool half)
{
    RunLengthDisc s = MakeRunLengthDisc(kSprite);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormatFrom(s.plain.data(), kSprite, kSprite, 16, kSprite * 2,
                                                             SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(sprite, 1);
    if (half) {
        SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(sprite, 128);
    }
    for (auto _ : state) {
        for (int y = 0; y + int(kSprite) <= int(kHeight); y += kSprite)
            for (int x = 0; x + int(kSprite) <= int(kWidth); x += kSprite) {
                SDL_Rect at{x, y, int(kSprite), int(kSprite)};
                SDL_BlitSurface(sprite, nullptr, dest, &at);
            }
        benchmark::DoNotOptimize(dest->pixels);
    }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(dest);
    CountPixels(state, uint64_t(kWidth) * kHeight);
}

void BM_SdlBlitSprite565Keyed(benchmark::State& state) { SdlSprite(state, false); }
void BM_SdlBlitSprite565HalfAlpha(benchmark::State& state) { SdlSprite(state, true); }

} // namespace

BENCHMARK(BM_Normal565To32);
BENCHMARK(BM_SdlConvert565To32);
BENCHMARK(BM_Memcpy)->Arg(4);
BENCHMARK(BM_Normal565To24);
BENCHMARK(BM_SdlConvert565To24);
BENCHMARK(BM_Memcpy)->Arg(3);
BENCHMARK(BM_RunLengthSprite565Opaque)->Arg(0)->Arg(1);
BENCHMARK(BM_RunLengthSprite565HalfAlpha)->Arg(0)->Arg(1);
BENCHMARK(BM_SdlBlitSprite565Keyed);
BENCHMARK(BM_SdlBlitSprite565HalfAlpha);
BENCHMARK_MAIN();
