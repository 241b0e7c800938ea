// Drawing surface, distance fields and paints of the data generator.
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace datagen {

Rgba rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Rgba mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba scaled(Rgba c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

// Pixels start as Rgba's defaults, all zero, so a new canvas is fully transparent.
Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Coverage scales the source alpha. A zero result leaves the pixel untouched.
    const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    Rgba& d = at(x, y);
    // This is straight-alpha source-over. Over an opaque pixel with sa = 0.5, outA is 1 and k is
    // 0.5, so the colour becomes the average. Over a transparent pixel k is 0, so the source
    // colour is copied as is.
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f) return;
    const float k = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * k) / outA;
    d.g = (c.g * sa + d.g * k) / outA;
    d.b = (c.b * sa + d.b * k) / outA;
    d.a = outA;
}

void Canvas::fill(const Field& shape, const Paint& paint, Box box, float feather) {
    // The box is clipped to the canvas, so callers can pass any box.
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, width_);
    box.y1 = std::min(box.y1, height_);
    const float half = feather * 0.5f;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = shape(px, py);
            // Coverage falls linearly across feather pixels centred on the edge. With feather 1, d
            // = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0. The field is sampled at pixel
            // centres.
            const float cover = std::clamp((half - d) / feather, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            blend(x, y, paint(px, py), cover);
        }
    }
}

void Canvas::fill(const Field& shape, const Paint& paint, float feather) {
    fill(shape, paint, Box{0, 0, width_, height_}, feather);
}

void Canvas::fill(const Field& shape, Rgba colour, float feather) { fill(shape, solid(colour), feather); }

void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) blend(x + dx, y + dy, src.at(x, y), opacity);
}

Canvas Canvas::mirrored() const {
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.at(width_ - 1 - x, y) = at(x, y);
    return out;
}

void Canvas::addGlow(Rgba colour, int radius, float strength) {
    // Two box-blur passes per axis approximate a Gaussian; a summed row keeps it linear in size.
    std::vector<float> a(pixels_.size()), tmp(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) a[i] = pixels_[i].a;
    auto pass = [&](std::vector<float>& src, std::vector<float>& dst, bool horizontal) {
        const int n = horizontal ? width_ : height_;
        const int lines = horizontal ? height_ : width_;
        for (int l = 0; l < lines; ++l) {
            auto idx = [&](int i) { return horizontal ? static_cast<size_t>(l) * width_ + i : static_cast<size_t>(i) * width_ + l; };
            float sum = 0;
            // The window of 2·radius + 1 samples is primed before the first output. Samples past
            // the ends count as zero, so the halo fades toward the canvas borders.
            for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? src[idx(i)] : 0.0f;
            for (int i = 0; i < n; ++i) {
                dst[idx(i)] = sum / (2 * radius + 1);
                // Sliding the window drops the sample leaving on the left and adds the one
                // entering on the right. Each line therefore costs its length, whatever the
                // radius.
                const int out = i - radius, in = i + radius + 1;
                if (out >= 0) sum -= src[idx(out)];
                if (in < n) sum += src[idx(in)];
            }
        }
    };
    for (int k = 0; k < 2; ++k) {
        pass(a, tmp, true);
        pass(tmp, a, false);
    }
    std::vector<Rgba> picture = pixels_;
    // The canvas becomes the halo alone: the colour with the blurred alpha, scaled by strength and
    // clamped. The saved picture is then blended back over it.
    for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = withAlpha(colour, std::clamp(a[i] * strength, 0.0f, 1.0f) * colour.a);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) blend(x, y, picture[static_cast<size_t>(y) * width_ + x]);
}

void Canvas::clear(Rgba c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Canvas::toBgra(std::vector<uint8_t>& out) const {
    out.resize(pixels_.size() * 4);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        // Fully transparent pixels carry no colour, so equal pictures give equal bytes.
        const bool clear = byte(p.a) == 0;
        out[i * 4 + 0] = clear ? 0 : byte(p.b);
        out[i * 4 + 1] = clear ? 0 : byte(p.g);
        out[i * 4 + 2] = clear ? 0 : byte(p.r);
        out[i * 4 + 3] = byte(p.a);
    }
}

Field circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Field ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        const float k = std::sqrt(nx * nx + ny * ny);
        // At the exact centre the gradient is undefined, so the smaller radius stands in as the
        // depth.
        if (k == 0.0f) return -std::min(rx, ry);
        // First-order distance: the implicit value over its gradient length.
        const float gx = nx / (rx * k), gy = ny / (ry * k);
        return (k - 1.0f) / std::max(std::hypot(gx, gy), 1e-6f);
    };
}

Field roundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // hx and hy are the half-sizes of the inner box whose corners are rounded by radius.
    const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Field segment(float ax, float ay, float bx, float by, float radius) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // t is the projection of the point onto the segment, clamped to its ends, which gives a
        // capsule shape. A zero-length segment becomes a circle around a.
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - radius;
    };
}

Field polygon(std::vector<float> xy) {
    return [pts = std::move(xy)](float x, float y) {
        const size_t n = pts.size() / 2;
        float best = 1e9f;
        bool inside = false;
        // j trails i by one, so each edge joins the previous vertex to the current one, including
        // the closing edge.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
            const float dx = xj - xi, dy = yj - yi;
            const float len2 = dx * dx + dy * dy;
            const float t = len2 > 0 ? std::clamp(((x - xi) * dx + (y - yi) * dy) / len2, 0.0f, 1.0f) : 0.0f;
            // The unsigned distance is to the nearest edge. With no vertices the loop does not run
            // and every point lies 1e9 outside.
            best = std::min(best, std::hypot(x - xi - dx * t, y - yi - dy * t));
            // This is an even-odd crossing test on a ray toward +x. The first condition guarantees
            // yi != yj, so the division by dy is never by zero.
            if ((yi > y) != (yj > y) && x < xi + (y - yi) * dx / dy) inside = !inside;
        }
        // The sign comes from the crossing test: negative inside, positive outside.
        return inside ? -best : best;
    };
}

Field diamond(float cx, float cy, float halfW, float halfH) {
    return polygon({cx, cy - halfH, cx + halfW, cy, cx, cy + halfH, cx - halfW, cy});
}

Field unite(Field a, Field b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Field subtract(Field a, Field b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Field intersect(Field a, Field b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Field ring(Field a, float thickness) {
    // The shift by half the thickness puts the band entirely inside a's edge, where -thickness ≤ a
    // ≤ 0.
    return [=](float x, float y) { return std::fabs(a(x, y) + thickness * 0.5f) - thickness * 0.5f; };
}

Paint solid(Rgba c) {
    return [=](float, float) { return c; };
}

Paint vertical(float y0, Rgba top, float y1, Rgba bottom) {
    return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

Paint shaded(Rgba base, float cx, float cy, float rx, float ry, float lightX, float lightY) {
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        // lit is highest near the light point, given in ellipse-relative units, and rim darkens
        // toward the ellipse edge. At the centre with the default light, the colour scale is about
        // 0.94 and there is no highlight.
        const float lit = std::clamp(1.0f - std::hypot(nx - lightX, ny - lightY) * 0.6f, 0.0f, 1.0f);
        const float rim = std::clamp(std::hypot(nx, ny), 0.0f, 1.0f);
        Rgba c = scaled(base, 0.62f + 0.55f * lit - 0.18f * rim * rim);
        // A small specular spot where the light meets the body.
        const float spec = std::clamp(1.0f - std::hypot(nx - lightX * 0.9f, ny - lightY * 0.9f) * 3.2f, 0.0f, 1.0f);
        // Mixing toward white with base's own alpha leaves the alpha unchanged.
        return mix(c, Rgba{1, 1, 1, base.a}, spec * 0.55f);
    };
}

uint32_t Random::next() {
    // xorshift32: small, fast and the same on every platform.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// The top 24 bits scaled by 2^-24 fit a float exactly, so the result stays below 1.
float Random::unit() { return (next() >> 8) * (1.0f / 16777216.0f); }
float Random::range(float lo, float hi) { return lo + (hi - lo) * unit(); }
// Modulo maps the value into [0, n). A non-positive n returns 0 without advancing the state.
int Random::below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }

}  // namespace datagen
