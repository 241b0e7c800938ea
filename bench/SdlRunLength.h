// SDL's counterpart of the run-length disc: the same picture as a colour-keyed, RLE-accelerated 5-6-5
// surface, tiled over a 5-6-5 surface.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "BenchPixels.h"
#include "RunLengthDisc.h"

// Blits the n x n sprite in whole tiles over dest (width x height), then frees both surfaces.
inline void TileOver(benchmark::State& state, SDL_Surface* sprite, int n, SDL_Surface* dest, int width, int height)
{
    for (auto _ : state) {
        for (int y = 0; y + n <= height; y += n)
            for (int x = 0; x + n <= width; x += n) {
                SDL_Rect at{x, y, n, n};
                SDL_BlitSurface(sprite, nullptr, dest, &at);
            }
        benchmark::DoNotOptimize(dest->pixels);
    }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(dest);
    CountPixels(state, int64_t(width) * height);
}

// Draws the disc of the given size in whole tiles over width x height; half blends at alpha mod 128.
inline void SdlKeyedDiscTiles(benchmark::State& state, uint32_t size, int width, int height, bool half, float rim = 3)
{
    RunLengthDisc s = MakeRunLengthDisc(size, rim);
    const int n = static_cast<int>(size);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormatFrom(s.plain.data(), n, n, 16, n * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(sprite, 1);
    if (half) {
        SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(sprite, 128);
    }
    TileOver(state, sprite, n, dest, width, height);
}

// The disc with its rim as SDL's per-pixel-alpha RLE sprite (32-bit source with alpha, RLE-accelerated,
// blended onto 5-6-5): the rim blended by its coverage, as our two-plane sprite does.
inline void SdlAlphaDiscTiles(benchmark::State& state, uint32_t size, int width, int height)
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
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(sprite, 1);
    TileOver(state, sprite, n, dest, width, height);
}
