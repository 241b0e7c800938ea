// SDL's counterpart of the run-length disc: the same picture as a colour-keyed, RLE-accelerated 5-6-5
// surface, tiled over a 5-6-5 surface.
#pragma once

#include <SDL2/SDL.h>

#include "BenchPixels.h"
#include "RunLengthDisc.h"

// Draws the disc of the given size in whole tiles over width x height; half blends at alpha mod 128.
inline void SdlKeyedDiscTiles(benchmark::State& state, uint32_t size, int width, int height, bool half)
{
    RunLengthDisc s = MakeRunLengthDisc(size);
    const int n = static_cast<int>(size);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormatFrom(s.plain.data(), n, n, 16, n * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(sprite, 1);
    if (half) {
        SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(sprite, 128);
    }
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
