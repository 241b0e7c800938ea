// Rectangles {x1, y1, x2, y2} with exclusive right and bottom edges, and the shared clipping helpers.
#pragma once

#include <cstdint>

struct Rect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;

    int32_t Width() const { return x2 - x1; }
    int32_t Height() const { return y2 - y1; }
    bool IsEmpty() const { return x1 >= x2 || y1 >= y2; }
    void Offset(int32_t dx, int32_t dy) { x1 += dx; x2 += dx; y1 += dy; y2 += dy; }
    bool operator==(const Rect&) const = default;
};

// Clips rect to bounds in place; false when nothing is left.
bool ClipRect(const Rect& bounds, Rect& rect);
// Clips destRect to bounds and moves each edge of sourceRect by the amount its edge moved.
bool ClipBlitRects(const Rect& bounds, Rect& sourceRect, Rect& destRect);
// Clips a line's end points to the pixels of bounds; false when nothing of the line is inside.
bool ClipLine(const Rect& bounds, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
bool ClipLineFloat(const Rect& bounds, float& x1, float& y1, float& x2, float& y2);
