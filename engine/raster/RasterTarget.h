// Where the rasteriser draws, as the engine hands it over for a blit: the frame buffer and its
// size, the scene's chosen routines and render settings, the specular ramp and the engine time.
#pragma once

#include <climits>
#include <cstdint>

struct SceneState;
class DrawRecord;

struct RasterTarget {
    uint32_t* pixels = nullptr;          // blue, green, red, alpha; width pixels to a row
    int width = 0;
    int height = 0;
    SceneState* scene = nullptr;         // routines, render settings, rows recorded by the blits
    const uint8_t (*ramp)[4] = nullptr;  // 256 specular entries, blue, green, red
    double time = 0.0;                   // engine seconds, for the water routine's wave
    // Where a blit may write, besides the frame's own bounds: left and top inclusive, right and
    // bottom exclusive. A redraw of the part of a frame that changed draws inside it alone.
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = INT_MAX;
    int clipBottom = INT_MAX;
    // While set, blits are written down here instead of drawn (see DrawRecord).
    DrawRecord* record = nullptr;
};
