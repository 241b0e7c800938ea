// The game's window icon: drawn by the icon generator with the desktop's icons, at build time,
// into a source file of the build tree.
#pragma once

#include <cstdint>

// kWindowIconSide x kWindowIconSide pixels, 0xAARRGGBB with straight alpha, rows top down.
extern const int kWindowIconSide;
extern const uint32_t kWindowIcon[];
