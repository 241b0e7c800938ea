// A small floating-point RGBA drawing surface with anti-aliased shapes given as distance fields.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace datagen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba rgb(int r, int g, int b, float a = 1.0f);
Rgba mix(Rgba x, Rgba y, float t);
Rgba scaled(Rgba c, float k);  // colour channels times k, alpha kept
Rgba withAlpha(Rgba c, float a);

// Distance from a point to a shape's edge in pixels: negative inside, positive outside.
using Field = std::function<float(float x, float y)>;
// Colour of a shape at a point (before coverage is applied).
using Paint = std::function<Rgba(float x, float y)>;

struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Source-over with straight alpha; coverage scales the source alpha.
    void blend(int x, int y, Rgba c, float coverage = 1.0f);
    // Fills the shape (distance field) inside the box with the paint; edges are anti-aliased over
    // one pixel. A feather above 1 softens the edge further.
    void fill(const Field& shape, const Paint& paint, Box box, float feather = 1.0f);
    void fill(const Field& shape, const Paint& paint, float feather = 1.0f);
    void fill(const Field& shape, Rgba colour, float feather = 1.0f);
    // Draws another canvas with its top-left at (dx, dy), source-over, times an opacity.
    void draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    Canvas mirrored() const;
    // A soft halo: the alpha blurred by radius, painted in colour under the picture.
    void addGlow(Rgba colour, int radius, float strength);
    void clear(Rgba c);

    // 32-bit pixel as bytes blue, green, red, alpha.
    void toBgra(std::vector<uint8_t>& out) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

// Distance fields.
Field circle(float cx, float cy, float r);
Field ellipse(float cx, float cy, float rx, float ry);
Field roundRect(float x0, float y0, float x1, float y1, float radius);
Field segment(float ax, float ay, float bx, float by, float radius);
Field polygon(std::vector<float> xy);  // x0, y0, x1, y1, ... any simple polygon
Field diamond(float cx, float cy, float halfW, float halfH);
Field unite(Field a, Field b);
Field subtract(Field a, Field b);
Field intersect(Field a, Field b);
Field ring(Field a, float thickness);  // the band of the given thickness along a's edge

// Paints.
Paint solid(Rgba c);
Paint vertical(float y0, Rgba top, float y1, Rgba bottom);
// A ball-lit body: lighter toward (lx, ly) inside an ellipse around (cx, cy).
Paint shaded(Rgba base, float cx, float cy, float rx, float ry, float lightX = -0.45f, float lightY = -0.55f);

// Deterministic pseudo-random numbers for texture and variation.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1u) {}
    uint32_t next();
    float unit();                   // [0, 1)
    float range(float lo, float hi);
    int below(int n);

private:
    uint32_t state_;
};

}  // namespace datagen
