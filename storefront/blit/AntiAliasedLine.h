// Anti-aliased one-pixel lines: each step of the line spread over the two pixels that straddle it.
#pragma once

#include <cstdint>

class PixelView;

// The colour in the form each depth draws: palette index (8 bits), 5-6-5 value (16 bits) and the
// bytes blue, green, red in the low three bytes (24 bits).
struct LineColour {
    uint32_t index = 0;
    uint32_t rgb565 = 0;
    uint32_t bgr = 0;
};

// Draws from (x1, y1) to (x2, y2), given in the coordinates the frame is placed in at (frameX, frameY),
// clipped to the frame's own pixels (0, 0, width, height). 32-bit frames draw nothing; 8-bit frames
// need the global palette's colours and its 15-to-8 map.
void DrawAntiAliasedLine(const PixelView& frame, int32_t frameX, int32_t frameY, float x1, float y1, float x2,
                         float y2, const LineColour& colour);

// a x b / c with a 64-bit product, rounded to nearest (halves away from zero); -1 for c = 0 or a
// result beyond 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
