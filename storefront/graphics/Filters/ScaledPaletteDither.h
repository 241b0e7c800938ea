// The dither that turns the 8-bit scaled blit's 5-6-5 picture back into palette indices.
#pragma once

#include <cstdint>

// Error diffusion of a packed width x height 5-6-5 picture towards the global palette (threshold 0.5,
// entries 1 to 255 searched), one index per pixel into indices.
// Handed to the blitters at start-up (SetScaledPaletteDither).
bool DitherRgb565ToPalette(const uint16_t* rgb565, uint32_t width, uint32_t height, uint8_t* indices);
