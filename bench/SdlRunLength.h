// SDL's counterpart of the run-length disc: the same picture as a colour-keyed, RLE-accelerated 5-6-5
// surface, tiled over a 5-6-5 surface.
#pragma once

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchPixels.h"
#include "RunLengthDisc.h"

// The 5-6-5 destination every side draws on: the bytes RandomiseFrame(frame, 2) gives a frame.
inline SDL_Surface* RandomDestination565(int width, int height)
{
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    std::mt19937 rng(2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 2; ++x)
            static_cast<uint8_t*>(dest->pixels)[y * dest->pitch + x] = static_cast<uint8_t>(rng());
    return dest;
}

// The largest difference of a 5-6-5 channel (in its own steps) between a surface and a picture of
// packed 5-6-5 rows; 64 when the sizes differ.
inline int LargestDifference565(SDL_Surface* s, const std::vector<uint16_t>& picture)
{
    if (picture.size() != static_cast<size_t>(s->w) * s->h)
        return 64;
    int most = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint16_t a;
            std::memcpy(&a, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 2, 2);
            const uint16_t b = picture[static_cast<size_t>(y) * s->w + x];
            most = std::max({most, std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                             std::abs((a & 31) - (b & 31))});
        }
    return most;
}

// Blits the n x n sprite in whole tiles over dest (width x height), then frees both surfaces. With a
// reference (the engine side's picture of the same tiles) the first pass is checked against it
// first, to within `steps` per channel, and nothing is timed when they differ by more.
inline void TileOver(benchmark::State& state, SDL_Surface* sprite, int n, SDL_Surface* dest, int width, int height,
                     const std::vector<uint16_t>* reference = nullptr, int steps = 0)
{
    auto tiles = [&] {
        for (int y = 0; y + n <= height; y += n)
            for (int x = 0; x + n <= width; x += n) {
                SDL_Rect at{x, y, n, n};
                SDL_BlitSurface(sprite, nullptr, dest, &at);
            }
    };
    bool same = true;
    if (reference != nullptr) {
        tiles();
        const int d = LargestDifference565(dest, *reference);
        state.counters["differs_by"] = d;
        same = d <= steps;
        if (!same)
            state.SkipWithError(("SDL's picture differs from ours by " + std::to_string(d) + " steps").c_str());
    }
    if (same)
        for (auto _ : state) {
            tiles();
            benchmark::DoNotOptimize(dest->pixels);
        }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(dest);
    CountPixels(state, int64_t(width) * height);
}

// Draws the disc of the given size in whole tiles over width x height; half blends at alpha mod 128.
inline void SdlKeyedDiscTiles(benchmark::State& state, uint32_t size, int width, int height, bool half, float rim = 3,
                              const std::vector<uint16_t>* reference = nullptr, int steps = 0)
{
    RunLengthDisc s = MakeRunLengthDisc(size, rim);
    const int n = static_cast<int>(size);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormatFrom(s.plain.data(), n, n, 16, n * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dest = RandomDestination565(width, height);
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(sprite, 1);
    if (half) {
        SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(sprite, 128);
    }
    TileOver(state, sprite, n, dest, width, height, reference, steps);
}

// The disc with its rim as SDL's per-pixel-alpha RLE sprite (32-bit source with alpha, RLE-accelerated,
// blended onto 5-6-5): the rim blended by its coverage, as our two-plane sprite does.
inline void SdlAlphaDiscTiles(benchmark::State& state, uint32_t size, int width, int height,
                              const std::vector<uint16_t>* reference = nullptr, int steps = 0)
{
    RunLengthDisc s = MakeRunLengthDisc(size);
    const int n = static_cast<int>(size);
    std::vector<uint32_t> argb(s.plain.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t v = s.plain[i];
        const uint32_t r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
        argb[i] = static_cast<uint32_t>(s.alpha[i]) << 24 | r << 16 | g << 8 | b;
    }
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dest = RandomDestination565(width, height);
    SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(sprite, 1);
    TileOver(state, sprite, n, dest, width, height, reference, steps);
}
