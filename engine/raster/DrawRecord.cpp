// Writing a frame's blits down, comparing two frames' blits and drawing them again in part.
#include "engine/raster/DrawRecord.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Matrix.h"
#include "engine/raster/Raster.h"
#include "engine/raster/RasterTarget.h"
#include "engine/scene/Image.h"

namespace {

// Routines that read the rows the blit lands on or pixels beside its own rectangle: drawn in
// part, they give other pixels than drawn whole.
bool drawsByPlace(RasterRoutine r) {
    return r == raster::refract || r == raster::water || r == raster::gradient || r == raster::bumpDiffuse ||
           r == raster::bumpSpecular || r == raster::shadow;
}

// Routines whose pixels follow the engine time or the specular ramp, which no blit records:
// such a blit is taken as changed in every frame.
bool drawsByTime(RasterRoutine r) {
    return r == raster::water || r == raster::bumpDiffuse || r == raster::bumpSpecular;
}

}  // namespace

void DrawBounds::unite(const DrawBounds& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void DrawRecord::clear() {
    blits_.clear();
    onlyWhole_ = false;
}

DrawRecord::Blit& DrawRecord::begin(const RasterTarget& target, Image* image, RasterRoutine routine,
                                    const DrawBounds& bounds) {
    Blit& b = blits_.emplace_back();
    std::memset(&b, 0, sizeof b);
    const SceneState& s = *target.scene;
    b.image = image;
    b.stamp = image->stamp();
    b.routine = routine;
    b.time = drawsByTime(routine) ? target.time : 0.0;
    std::memcpy(b.global, s.globalColor, sizeof b.global);
    std::memcpy(b.gradientStart, s.gradientStart, sizeof b.gradientStart);
    std::memcpy(b.gradientEnd, s.gradientEnd, sizeof b.gradientEnd);
    b.bounds = bounds;
    onlyWhole_ = onlyWhole_ || drawsByPlace(routine);
    return b;
}

void DrawRecord::addImage(const RasterTarget& target, Image* image, const Matrix4& world, const DrawBounds& bounds) {
    // A palette image is copied without its routine: which one was chosen changes nothing.
    Blit& b = begin(target, image, target.scene->primary, bounds);
    const float m[6] = {world.m[0], world.m[1], world.m[4], world.m[5], world.m[12], world.m[13]};
    std::memcpy(b.matrix, m, sizeof m);
}

void DrawRecord::addGlyph(const RasterTarget& target, Image* sheet, const GlyphBlit& glyph, const DrawBounds& bounds) {
    Blit& b = begin(target, sheet, target.scene->secondary, bounds);
    b.glyph = glyph;
    b.isGlyph = 1;
}

void DrawRecord::replay(const RasterTarget& target) const {
    SceneState& s = *target.scene;
    const RasterRoutine primary = s.primary, secondary = s.secondary;
    float global[4], start[4], end[4];
    std::memcpy(global, s.globalColor, sizeof global);
    std::memcpy(start, s.gradientStart, sizeof start);
    std::memcpy(end, s.gradientEnd, sizeof end);
    RasterTarget direct = target;
    direct.record = nullptr;
    for (const Blit& b : blits_) {
        if (b.bounds.right <= direct.clipLeft || b.bounds.left >= direct.clipRight || b.bounds.bottom <= direct.clipTop ||
            b.bounds.top >= direct.clipBottom)
            continue;
        std::memcpy(s.globalColor, b.global, sizeof global);
        std::memcpy(s.gradientStart, b.gradientStart, sizeof start);
        std::memcpy(s.gradientEnd, b.gradientEnd, sizeof end);
        if (b.isGlyph) {
            s.secondary = b.routine;
            const GlyphBlit& g = b.glyph;
            blitGlyph(direct, b.image, g.penX, g.penY, g.gx, g.gy, g.gw, g.gh, g.offset);
        } else {
            s.primary = b.routine;
            Matrix4 world = Matrix4::identity();
            world.m[0] = b.matrix[0];
            world.m[1] = b.matrix[1];
            world.m[4] = b.matrix[2];
            world.m[5] = b.matrix[3];
            world.m[12] = b.matrix[4];
            world.m[13] = b.matrix[5];
            drawImage(direct, b.image, world);
        }
    }
    s.primary = primary;
    s.secondary = secondary;
    std::memcpy(s.globalColor, global, sizeof global);
    std::memcpy(s.gradientStart, start, sizeof start);
    std::memcpy(s.gradientEnd, end, sizeof end);
}

bool DrawRecord::coversWholly(const DrawBounds& area) const {
    if (area.empty()) return false;
    for (const Blit& b : blits_) {
        if (b.isGlyph || b.bounds.left > area.left || b.bounds.top > area.top || b.bounds.right < area.right ||
            b.bounds.bottom < area.bottom)
            continue;
        // The routines that copy every source pixel as it is when the colour is untinted; an
        // unturned image is drawn over exactly its bounds (its scale is not applied).
        const bool copies = b.routine == raster::copyRows || b.routine == raster::block || b.routine == raster::copyTinted;
        const bool untinted = b.global[0] == 1.0f && b.global[1] == 1.0f && b.global[2] == 1.0f && b.global[3] == 1.0f;
        const bool unturned = b.matrix[1] == 0.0f && b.matrix[2] == 0.0f;
        // A palette image is drawn by its indices, not by the routine.
        if (copies && untinted && unturned && b.image && b.image->bitDepth() == 32 && b.image->pixels()) return true;
    }
    return false;
}

bool DrawRecord::changedArea(const DrawRecord& before, const DrawRecord& after, DrawBounds* area) {
    DrawBounds changed;
    bool any = false;
    const size_t n = std::max(before.blits_.size(), after.blits_.size());
    for (size_t i = 0; i < n; ++i) {
        const Blit* a = i < before.blits_.size() ? &before.blits_[i] : nullptr;
        const Blit* b = i < after.blits_.size() ? &after.blits_[i] : nullptr;
        if (a && b && std::memcmp(a, b, sizeof *a) == 0 && !drawsByTime(b->routine)) continue;
        any = true;
        if (a) changed.unite(a->bounds);
        if (b) changed.unite(b->bounds);
    }
    if (area) *area = changed;
    return any;
}
