// Throughput of the engine's hot pixel routines (normal alpha blend, copy, additive, rotated blit)
// over a whole 640 x 480 and 1024 x 768 frame, in megapixels per second, beside memcpy of the same
// bytes and SDL's alpha-blended SDL_BlitSurface on surfaces of the same size.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchPixels.h"
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/scene/Image.h"
#include "engine/base/Matrix.h"
#include "engine/raster/Raster.h"

namespace {

void routine(benchmark::State& state, RasterRoutine r) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<uint32_t> src = RandomPixels(w, h, 1);
    std::vector<uint32_t> dst = RandomPixels(w, h, 2);
    RasterContext ctx;
    ctx.surfaceWidth = w;
    ctx.surfaceHeight = h;
    for (auto _ : state) {
        r(ctx, src.data(), dst.data(), w, h, w, w);
        benchmark::DoNotOptimize(dst.data());
    }
    CountPixels(state, static_cast<int64_t>(w) * h);
}

// Each of these three runs its raster routine through the shared loop above on identical inputs,
// so their figures differ only by the routine.
void BM_Normal(benchmark::State& state) { routine(state, raster::normal); }
void BM_Copy(benchmark::State& state) { routine(state, raster::copyRows); }
void BM_Add(benchmark::State& state) { routine(state, raster::add); }

// A half-size image (320 x 240 at 640 x 480) is turned 30 degrees about the z axis and drawn
// through the engine's registered raster routines into a zeroed frame buffer of full size.
void BM_RotatedBlit(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Engine e;
    e.state().displayWidth_ = w;
    e.state().displayHeight_ = h;
    e.state().frameBuffer_ = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w) * h, 4));
    e.services().registerRasterRoutines(e);
    Image image(&e.sceneHost());
    // If the image cannot be sized, the frame buffer allocated above is freed before returning, as
    // it is at the normal end.
    if (!image.setSize(w / 2, h / 2)) {
        state.SkipWithError("no memory for the image");
        std::free(e.state().frameBuffer_);
        e.state().frameBuffer_ = nullptr;
        return;
    }
    const std::vector<uint32_t> px = RandomPixels(w / 2, h / 2, 3);
    std::memcpy(image.pixels(), px.data(), px.size() * 4);
    Matrix4 m = Matrix4::rotation(30, 0, 0, 1);
    // These two entries are set to a quarter of the frame, 160 and 120 at 640 x 480.
    m.m[12] = static_cast<float>(w / 4);
    m.m[13] = static_cast<float>(h / 4);
    for (auto _ : state) {
        drawImage(e.rasterTarget(), &image, m);
        benchmark::DoNotOptimize(e.state().frameBuffer_);
    }
    // Counted as the pixels of the turned square that reach the frame.
    const int r = static_cast<int>(std::sqrt(static_cast<double>(w / 2) * (w / 2) + static_cast<double>(h / 2) * (h / 2)));
    // At 640 x 480 the half image is 320 x 240, so r = sqrt(320² + 240²) = 400, giving 400 x 400 =
    // 160000 pixels; at 1024 x 768 r = 640, giving 640 x 640 = 409600.
    CountPixels(state, static_cast<int64_t>(std::min(r, w)) * std::min(r, h));
    std::free(e.state().frameBuffer_);
    e.state().frameBuffer_ = nullptr;
}

// This is the baseline: a plain copy of the same w * h * 4 bytes the routines touch.
void BM_Memcpy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<uint32_t> src = RandomPixels(w, h, 1);
    std::vector<uint32_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    CountPixels(state, static_cast<int64_t>(w) * h);
}

void BM_SdlAlphaBlit(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    const std::vector<uint32_t> px = RandomPixels(w, h, 1);
    // The pixels are copied row by row because a surface's pitch may be wider than w * 4 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, px.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    // With blending on, SDL_BlitSurface mixes by source alpha, which makes it comparable with
    // raster::normal.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
    }
    // Both SDL surfaces are freed only after the pixel count has been recorded.
    CountPixels(state, static_cast<int64_t>(w) * h);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// These are the two frame sizes every benchmark runs at, passed as range(0) and range(1).
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480});
    b->Args({1024, 768});
}

}  // namespace

BENCHMARK(BM_Normal)->Apply(sizes);
BENCHMARK(BM_Copy)->Apply(sizes);
BENCHMARK(BM_Add)->Apply(sizes);
BENCHMARK(BM_RotatedBlit)->Apply(sizes);
BENCHMARK(BM_Memcpy)->Apply(sizes);
BENCHMARK(BM_SdlAlphaBlit)->Apply(sizes);

BENCHMARK_MAIN();
