// Shared drawing recipes.
#include "ArtKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datagen {

// Subtracting w from the distance moves the zero crossing w pixels outward, so the edge is placed
// exactly for the true distances that circle, segment and polygon return.
Field grown(Field f, float w) {
    return [=](float x, float y) { return f(x, y) - w; };
}

// The grown shape is filled first and the shape itself on top, so only a band of width w of the
// line colour stays visible around the body.
void outlined(Canvas& c, const Field& f, const Paint& p, float w, Rgba line) {
    c.fill(grown(f, w), line);
    c.fill(f, p);
}

void softGlow(Canvas& c, float cx, float cy, float rx, float ry, Rgba colour, float power) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Normalising by rx and ry makes d reach 1 on the ellipse edge. For example, with
            // power 1.6 a pixel halfway out (d = 0.5) gets 0.5^1.6, about 0.33 of the colour's
            // alpha.
            const float nx = (x + 0.5f - cx) / rx, ny = (y + 0.5f - cy) / ry;
            const float d = std::sqrt(nx * nx + ny * ny);
            if (d >= 1.0f) continue;
            c.blend(x, y, colour, std::pow(1.0f - d, power));
        }
}

Field star(float cx, float cy, float outer, float inner, int points, float turn) {
    std::vector<float> xy;
    // Twice as many vertices as points, stepping pi/points and alternating outer and inner radius.
    // The default turn of minus a quarter turn puts the first tip straight up, since y grows
    // downward.
    for (int i = 0; i < points * 2; ++i) {
        const float a = turn + i * 3.14159265f / points;
        const float r = i % 2 ? inner : outer;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return polygon(xy);
}

IsoBlock isoBlock(float cx, float cy, float hw, float hh, float h) {
    IsoBlock b;
    b.top = diamond(cx, cy - h, hw, hh);
    // The left face runs from the raised left corner to the raised bottom corner, then down by h
    // to the cell's own corners. The right face mirrors it.
    b.left = polygon({cx - hw, cy - h, cx, cy + hh - h, cx, cy + hh, cx - hw, cy});
    b.right = polygon({cx, cy + hh - h, cx + hw, cy - h, cx + hw, cy, cx, cy + hh});
    return b;
}

}  // namespace datagen
