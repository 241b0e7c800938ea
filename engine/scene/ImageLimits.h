// The largest image the engine makes: bounded by area as well as side, since a size typed at the
// console is allocated at once.
#pragma once

#include <cstdint>

constexpr int kMaxImageSide = 16384;
// The largest square, 8192 x 8192 (256 MiB of 32-bit pixels), is the largest frame a settings file
// may ask for. The largest picture the engine itself makes is the console's panel, the display's
// width by half its height, so this is twice what it can need; the game's own are 640 x 480.
constexpr int kMaxSquareSide = 8192;
constexpr int64_t kMaxImagePixels = static_cast<int64_t>(kMaxSquareSide) * kMaxSquareSide;

constexpr bool imageSizeAllowed(int width, int height) {
    return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<int64_t>(width) * height <= kMaxImagePixels;
}
