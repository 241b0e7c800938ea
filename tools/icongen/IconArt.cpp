// The game's icon: a glorper's face drawn from distance fields on a 256-unit square, scaled to
// each size so every edge stays one anti-aliased pixel wide.
#include "IconArt.h"

#include <algorithm>

#include "ArtKit.h"

namespace icongen {

using datagen::Canvas;
using datagen::Field;
using datagen::Rgba;

namespace {

// An eye looking a little down and toward the viewer's right: white, pupil, highlight.
void eye(Canvas& c, float k, float x, float y, float r, float line, datagen::Rgba dark, bool highlight) {
    datagen::outlined(c, datagen::ellipse(x * k, y * k, r * k, r * 1.15f * k), datagen::solid(Rgba{1, 1, 1, 1}),
                      line, dark);
    const float px = (x + r * 0.22f) * k, py = (y + r * 0.25f) * k;
    c.fill(datagen::circle(px, py, r * 0.56f * k), datagen::rgb(30, 24, 40));
    if (highlight) c.fill(datagen::circle(px - r * 0.2f * k, py - r * 0.22f * k, r * 0.2f * k), Rgba{1, 1, 1, 1});
}

}  // namespace

Canvas drawIcon(int side) {
    Canvas c(side, side);
    const float k = static_cast<float>(side) / 256.0f;
    const bool small = side < 32;
    // Outlines keep at least a pixel, or small icons lose their edge against any panel.
    const float line = std::max(1.0f, 7.0f * k);
    const Rgba skin = datagen::rgb(70, 180, 245), belly = datagen::rgb(190, 240, 255), dark = datagen::rgb(25, 70, 120);
    if (!small) {
        // The antenna and its ball, behind the head.
        c.fill(datagen::segment(166 * k, 76 * k, 196 * k, 30 * k, std::max(1.0f, 6.0f * k)), dark);
        datagen::outlined(c, datagen::circle(200 * k, 24 * k, 17 * k),
                          datagen::shaded(datagen::rgb(255, 220, 70), 200 * k, 24 * k, 17 * k, 17 * k), line, dark);
    }
    const float cx = 128 * k, cy = 148 * k;
    const Field body = datagen::ellipse(cx, cy, 110 * k, small ? 104 * k : 98 * k);
    datagen::outlined(c, body, datagen::shaded(skin, cx, cy, 110 * k, 98 * k), line, dark);
    if (!small) {
        c.fill(datagen::intersect(datagen::ellipse(cx, 204 * k, 64 * k, 40 * k), body),
               datagen::shaded(belly, cx, 204 * k, 64 * k, 40 * k));
        // Rosy cheeks.
        c.fill(datagen::ellipse(58 * k, 170 * k, 14 * k, 9 * k), Rgba{1, 0.5f, 0.6f, 0.6f});
        c.fill(datagen::ellipse(198 * k, 170 * k, 14 * k, 9 * k), Rgba{1, 0.5f, 0.6f, 0.6f});
    }
    const float eyeR = small ? 36.0f : 30.0f;
    eye(c, k, 92, 126, eyeR, line, dark, !small);
    eye(c, k, 164, 126, eyeR, line, dark, !small);
    // The smile: the lower half of a ring.
    const float smileY = 166 * k;
    c.fill(datagen::intersect(datagen::ring(datagen::circle(cx, smileY, 30 * k), std::max(1.2f, 9.0f * k)),
                              [smileY, k](float, float y) { return smileY + 2 * k - y; }),
           dark);
    return c;
}

}  // namespace icongen
