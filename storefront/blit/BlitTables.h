// Process-wide tables and per-call state that the converters and span routines read.
#pragma once

#include <cstdint>

class CPalette;

// Channel expansion: 5-bit and 6-bit channel values to 8 bits (low byte of each entry).
extern const uint32_t kFiveToEight[32];
extern const uint32_t kSixToEight[64];

// Alpha-row table: row L, entry c = round(c x L / 255), the weight of a pixel of coverage c drawn
// at level L; entry 255 of row L is L itself.
const uint32_t* GetAlphaRow(uint32_t level);
// Plane-shift table: how many coverage levels run-length 8-bit planes lose at a level (0 to 4).
uint32_t GetPlaneShift(uint32_t level);

// The alpha row a converter publishes for the span routines during one call (null otherwise).
extern const uint32_t* g_CurrentAlphaRow;
// The registry palette table a converter publishes during one call (null otherwise).
extern const uint8_t* g_RegistryPaletteTable;
// Entry i (low 16 bits) is the 5-6-5 colour of global palette index i; rebuilt with the palette.
extern uint32_t g_EightTo16[256];
// Entry i (low 16 bits) is the 5-5-5 colour of global palette index i; rebuilt with the palette.
extern uint32_t g_EightTo555[256];

// Global palettes the converters read through their table pointer.
CPalette& GetGlobalPalette();
CPalette& Get565ToIndexMap();  // kind 7, 16-to-8 conversions
CPalette& Get555ToIndexMap();  // kind 5, 24-to-8 conversions
CPalette& GetShadeTable0();    // 256 x 256 indices: 0.4 x row colour + 0.6 x column colour
CPalette& GetShadeTable1();    // 256 x 256 indices: 0.2 x row colour + 0.8 x column colour; 8-bit blend

// The 5-6-5 packing with nearest step per channel, clamped at the top.
inline uint32_t PackRgb565(uint32_t r, uint32_t g, uint32_t b)
{
    auto top = [](uint32_t v, uint32_t max) { return v > max ? max : v; };
    return (top((r + 4) >> 3, 31) << 11) + (top((g + 2) >> 2, 63) << 5) + top((b + 4) >> 3, 31);
}

inline uint32_t PackRgb555(uint32_t r, uint32_t g, uint32_t b)
{
    auto top = [](uint32_t v, uint32_t max) { return v > max ? max : v; };
    return (top((r + 4) >> 3, 31) << 10) + (top((g + 4) >> 3, 31) << 5) + top((b + 4) >> 3, 31);
}

// Whether registries built from now on choose their SIMD forms: the processor record's answer
// (CCpuInfo::HasMMX, which its plain-routines switch turns off), unless the blit layer's own plain
// routines are forced here (tests compare both paths without touching the process-wide switch).
bool BlitUsesSimd();
void ForcePlainBlitRoutines(bool force);

// The frame of a looping animation to show now; 0 for an empty animation.
uint32_t GetAnimationFrameIndex(float framesPerSecond, uint32_t frameCount, int32_t phase);
// The same at a given millisecond tick (the clock-free core, for callers that hold a time).
uint32_t GetAnimationFrameIndexAt(uint32_t tickMs, float framesPerSecond, uint32_t frameCount, int32_t phase);
