// A frame's blits written down instead of drawn, so that a frame can be compared with the one the
// frame buffer shows and only the part where they differ drawn again (or nothing, when none does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/SceneState.h"

class Image;
struct Matrix4;
struct RasterTarget;

// Display pixels: left and top inclusive, right and bottom exclusive.
struct DrawBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    // The smallest bounds holding both (an empty one adds nothing).
    void unite(const DrawBounds& other);
};

// A glyph blit's arguments, as blitGlyph takes them.
struct GlyphBlit {
    int penX = 0;
    int penY = 0;
    int gx = 0;
    int gy = 0;
    int gw = 0;
    int gh = 0;
    int offset = 0;
};

class DrawRecord {
public:
    void clear();
    // One blit as the target's scene chose to draw it (routine, colours), and the display pixels
    // it may write.
    void addImage(const RasterTarget& target, Image* image, const Matrix4& world, const DrawBounds& bounds);
    void addGlyph(const RasterTarget& target, Image* sheet, const GlyphBlit& glyph, const DrawBounds& bounds);

    // Draws every blit in order into the target (inside its clip), each with the routine and the
    // colours it was written down with; the scene's routines and colours are left as they were.
    void replay(const RasterTarget& target) const;

    size_t size() const { return blits_.size(); }
    // A blit whose routine reads the rows it lands on, pixels beside its own or the engine time
    // gives other pixels when drawn in part: a frame holding one is drawn whole or not at all.
    bool drawsOnlyWhole() const { return onlyWhole_; }
    // True when one blit alone writes every pixel of `area` whatever stood there (an image copied
    // as it is, untinted and unturned, over all of it): what the area held before is never seen.
    bool coversWholly(const DrawBounds& area) const;
    // The part of the display where `after` would draw other pixels than `before` drew (their
    // blits compared in order); false when every blit is the same.
    static bool changedArea(const DrawRecord& before, const DrawRecord& after, DrawBounds* area);

private:
    // Compared byte for byte: every field is set, and the layout has no padding.
    struct Blit {
        Image* image;
        uint64_t stamp;          // the image's pixels as they stood (see Image::stamp)
        RasterRoutine routine;   // the primary for an image, the secondary for a glyph
        double time;             // engine seconds, for the routines that read them; else 0
        float global[4];
        float gradientStart[4];
        float gradientEnd[4];
        float matrix[6];         // an image's world matrix: m0, m1, m4, m5, m12, m13
        GlyphBlit glyph;
        int32_t isGlyph;
        DrawBounds bounds;
    };
    static_assert(sizeof(Blit) == 4 * 8 + 18 * 4 + sizeof(GlyphBlit) + 4 + sizeof(DrawBounds), "no padding");

    Blit& begin(const RasterTarget& target, Image* image, RasterRoutine routine, const DrawBounds& bounds);

    std::vector<Blit> blits_;
    bool onlyWhole_ = false;
};
