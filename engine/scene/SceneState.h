// The engine's scene and rasteriser state: the object lists, the shared empty shape, the routine
// table and the render settings. One member of the engine holds it all.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/PtrArray.h"

class Shape;
struct RasterContext;

// Blends a width x height rectangle of source pixels into destination pixels; pitches in pixels.
using RasterRoutine = void (*)(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int width,
                               int height, int srcPitch, int dstPitch);

struct SceneState {
    SceneState();
    ~SceneState();
    SceneState(const SceneState&) = delete;
    SceneState& operator=(const SceneState&) = delete;

    // Per-type lists (creation order); the all-nodes list is the engine's own.
    PtrArray shapes{16};
    PtrArray images{16};
    PtrArray sprites{16};
    PtrArray fonts{16};
    PtrArray texts{16};
    PtrArray anims{16};
    PtrArray sounds{16};
    PtrArray music{16};
    PtrArray configs{16};
    PtrArray emitters{16};
    PtrArray widgets{16};
    PtrArray buttons{16};
    PtrArray radios{16};
    PtrArray checkboxes{16};
    PtrArray sliders{16};
    PtrArray textboxes{16};

    // Answered by a child lookup that finds nothing; made on first use, never drawn.
    Shape* emptyShape = nullptr;
    // Where writes through a missing plug land.
    float plugScratch = 0.0f;

    // Three sets of 27 routines, indexed [set * 27 + mode]; entry 26 of each set is never chosen.
    static constexpr int kModes = 27;
    RasterRoutine routines[3 * kModes] = {};
    RasterRoutine primary = nullptr;
    RasterRoutine secondary = nullptr;
    int currentMode = 0;

    // Render settings, channels stored blue, green, red, alpha.
    float globalColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float gradientStart[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float gradientEnd[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // Rows recorded by the last image blit for the gradient and water routines.
    int firstRow = 0;
    int waveRow = 0;

    // The visible part of a rotated image, rebuilt by every rotated blit.
    std::vector<uint32_t> rotateScratch;
};
