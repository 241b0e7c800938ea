// Blit types side by side with SDL2 and pixman on the same data, one core, megapixels per second:
// a "Transparent Mask" run-length 5-6-5 sprite (128 x 128, tiled over 1024 x 768) beside SDL's
// colour-keyed RLE blit, and the scaled registry's cubic resampling of a 512 x 512 5-6-5 frame to 2x and
// 0.5x beside pixman's separable cubic convolution and SDL's (nearest-pixel) scaled blit.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <SDL2/SDL.h>

#include <vector>

#include "BenchPixels.h"
#include "RunLengthDisc.h"
#include "SdlRunLength.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/ScaledRegistry.h"
#include "storefront/blit/RunLengthCopy.h"
#include "storefront/blit/TransparentMaskRegistry.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr uint32_t kSprite = 128;
constexpr int kSource = 512;

struct Plain565 {
    std::vector<uint16_t> pixels;
    std::vector<uint32_t> rows;
    PixelView view;
    Plain565(int w, int h, uint32_t seed) : pixels(static_cast<size_t>(w) * h), rows(static_cast<size_t>(h))
    {
        std::vector<uint32_t> noise = RandomPixels(w, h, seed);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>(noise[i]);
        for (int y = 0; y < h; ++y)
            rows[static_cast<size_t>(y)] = static_cast<uint32_t>(y * w);
        view = PixelView(reinterpret_cast<uint8_t*>(pixels.data()), rows.data(), static_cast<uint32_t>(w),
                         PixelFormat::kDepth16);
        view.SetSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    }
};

// A smooth picture (gradients with a few sharp bars) for the scaling rows: noise would flatter nobody.
Plain565 SmoothSource()
{
    Plain565 p(kSource, kSource, 1);
    for (int y = 0; y < kSource; ++y)
        for (int x = 0; x < kSource; ++x) {
            uint32_t r = static_cast<uint32_t>(x * 31 / kSource), g = static_cast<uint32_t>(y * 63 / kSource);
            uint32_t b = ((x / 32 + y / 32) & 1) ? 31u : 4u;
            p.pixels[static_cast<size_t>(y) * kSource + x] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
        }
    return p;
}

void BM_OursTransparentMaskSprite(benchmark::State& state)
{
    RunLengthDisc s = MakeRunLengthDisc(kSprite);
    PixelView sprite(s.opaque.data(), s.opaqueRows.data(), kSprite, PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
    sprite.SetSize(kSprite, kSprite);
    sprite.SetRunBlock(3, s.edge.data(), s.edgeRows.data());
    sprite.SetRunBlock(2, s.coverage.data(), s.coverageRows.data());
    // A frame hands its runs, decoded on its first draw, on with its view.
    const auto runs = RunLengthCopy::DecodedRuns16::Build(sprite);
    sprite.SetDecodedRuns(runs.get());
    Plain565 dest(kW, kH, 2);
    TransparentMaskRegistry& registry = TransparentMaskRegistry::Instance();
    for (auto _ : state) {
        for (int y = 0; y + int(kSprite) <= kH; y += kSprite)
            for (int x = 0; x + int(kSprite) <= kW; x += kSprite) {
                // What a frame's blit does per call: select (a one-key cache hit) and run.
                const Rect from{0, 0, int(kSprite), int(kSprite)};
                const Rect to{x, y, x + int(kSprite), y + int(kSprite)};
                registry.SelectFor(&sprite, &dest.view)(&sprite, &from, &dest.view, &to, &registry);
            }
        benchmark::DoNotOptimize(dest.pixels.data());
    }
    CountPixels(state, int64_t(kW) * kH);
}

void BM_SdlColourKeyedRleSprite(benchmark::State& state) { SdlKeyedDiscTiles(state, kSprite, kW, kH, false); }

// state.range(0): destination size in 1/2 steps of the source (4 = 2x, 1 = 0.5x).
int DestSize(const benchmark::State& state) { return kSource * static_cast<int>(state.range(0)) / 2; }

void BM_OursScaled(benchmark::State& state)
{
    const int size = DestSize(state);
    Plain565 source = SmoothSource();
    Plain565 dest(size, size, 3);
    ScaledRegistry& registry = ScaledRegistry::Instance();
    const Rect from{0, 0, kSource, kSource}, to{0, 0, size, size};
    for (auto _ : state) {
        ScaledRoutines::Scaled16(&source.view, &from, &dest.view, &to, &registry);
        benchmark::DoNotOptimize(dest.pixels.data());
    }
    CountPixels(state, int64_t(size) * size);
}

void BM_PixmanScaledCubic(benchmark::State& state)
{
    const int size = DestSize(state);
    Plain565 source = SmoothSource();
    Plain565 dest(size, size, 3);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, kSource, kSource,
                                                 reinterpret_cast<uint32_t*>(source.pixels.data()), kSource * 2);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, size, size, reinterpret_cast<uint32_t*>(dest.pixels.data()),
                                                 size * 2);
    const double ratio = static_cast<double>(kSource) / size;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(ratio), pixman_double_to_fixed(ratio));
    pixman_image_set_transform(s, &t);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    // Enlarging reconstructs with the cubic and samples at points; shrinking the other way round.
    const bool enlarging = ratio < 1.0;
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(ratio), pixman_double_to_fixed(ratio),
        enlarging ? PIXMAN_KERNEL_CUBIC : PIXMAN_KERNEL_IMPULSE, enlarging ? PIXMAN_KERNEL_CUBIC : PIXMAN_KERNEL_IMPULSE,
        enlarging ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_CUBIC, enlarging ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_CUBIC, 4, 4);
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, size, size);
        benchmark::DoNotOptimize(dest.pixels.data());
    }
    free(params);
    pixman_image_unref(s);
    pixman_image_unref(d);
    CountPixels(state, int64_t(size) * size);
}

void BM_SdlScaledNearest(benchmark::State& state)
{
    const int size = DestSize(state);
    Plain565 source = SmoothSource();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(source.pixels.data(), kSource, kSource, 16, kSource * 2,
                                                        SDL_PIXELFORMAT_RGB565);
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, size, size, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Rect to{0, 0, size, size};
    for (auto _ : state) {
        SDL_BlitScaled(s, nullptr, d, &to);
        benchmark::DoNotOptimize(d->pixels);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    CountPixels(state, int64_t(size) * size);
}

} // namespace

BENCHMARK(BM_OursTransparentMaskSprite);
BENCHMARK(BM_SdlColourKeyedRleSprite);
BENCHMARK(BM_OursScaled)->Arg(4)->Arg(1);
BENCHMARK(BM_PixmanScaledCubic)->Arg(4)->Arg(1);
BENCHMARK(BM_SdlScaledNearest)->Arg(4)->Arg(1);
BENCHMARK_MAIN();
