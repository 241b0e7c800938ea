// The software rasteriser: blend-mode codes, the three routine sets, and the image, rotated,
// palette and glyph blits into the engine's 32-bit frame buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/RasterTarget.h"
#include "engine/scene/SceneState.h"

class Image;
class PtrArray;
struct Matrix4;

enum BlendMode : int {
    kBlendNone = 0,
    kBlendNormal,
    kBlendMultiply,
    kBlendScreen,
    kBlendDodge,
    kBlendBurn,
    kBlendOverlay,
    kBlendHue,
    kBlendSoftLight,
    kBlendHardLight,
    kBlendMask,
    kBlendBlock,
    kBlendAdd,
    kBlendIntensity,
    kBlendCopy,
    kBlendDestAdd,
    kBlendGlow,
    kBlendWeight,
    kBlendImageAlpha,
    kBlendRefract,
    kBlendWater,
    kBlendGradient,
    kBlendBumpDiffuse,
    kBlendBumpSpecular,
    kBlendAlpha,
    kBlendShadow,
    kBlendModeCount
};

// Exact, case-sensitive names; any other name answers 0 ("none").
int parseBlendMode(const char* name);
const char* blendModeName(int mode);

// What every routine may read besides its pixels. The destination rectangle's top-left lies at
// (dstX, dstY) of a surface of surfaceWidth x surfaceHeight; routines that reach beside their
// rectangle (refract, water, shadow) stay inside that surface.
struct RasterContext {
    uint8_t global[4] = {255, 255, 255, 255};  // blue, green, red, alpha: trunc(channel x 255)
    bool globalWhite = true;                   // all four global channels exactly 1.0
    float gradientStart[4] = {};               // blue, green, red, alpha
    float gradientEnd[4] = {};
    int firstRow = 0;
    int waveRow = 0;
    const uint8_t (*ramp)[4] = nullptr;        // 256 specular entries, blue, green, red
    int dstX = 0;
    int dstY = 0;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
};

// A float channel as the routines see it: times 255, truncated, kept to its low byte.
uint8_t channelByte(float value);

// Fills the 81-entry table in its fixed order.
void registerRoutineTable(RasterRoutine* table);
RasterRoutine routineFor(int set, int mode);

// The routines by name, for the table and for tests.
namespace raster {
void copyRows(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void normal(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void overlay(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void alphaTest(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void multiply(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void screen(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void dodge(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void burn(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void add(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void copyTinted(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void block(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void intensity(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void destAdd(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void glow(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void weight(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void imageAlpha(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void refract(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void water(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void gradient(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void bumpDiffuse(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void bumpSpecular(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void alpha(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void shadow(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
void nothing(const RasterContext&, const uint32_t*, uint32_t*, int, int, int, int);
}  // namespace raster

// The context of a blit into the target's frame buffer at (dstX, dstY).
RasterContext makeRasterContext(const RasterTarget& target, int dstX, int dstY);

// The image blit: unscaled at the matrix's integer translation, or rotated when the matrix turns.
void drawImage(const RasterTarget& target, Image* image, const Matrix4& world);
// The glyph rectangle (gx, gy, gw, gh) of a font sheet at pen x and pen y + gy - offset, through
// the secondary routine.
void blitGlyph(const RasterTarget& target, Image* sheet, int penX, int penY, int gx, int gy, int gw, int gh, int offset);
// Stable sort of the draw list: greater world depth first, equal depths in list order.
void sortDrawList(PtrArray& drawList);
// Sets `count` pixels to `value` (a screen clear), sixteen bytes per store.
void fillPixels(uint32_t* pixels, size_t count, uint32_t value);
