// Rectangle and line clipping shared by every frame kind.
#include "storefront/blit/Rect.h"

#include <cstdint>

// Clips a throwaway copy as the source side, so only rect's own clipping is kept; when false comes
// back, rect may already be partly clipped.
bool ClipRect(const Rect& bounds, Rect& rect)
{
    Rect unused = rect;
    return ClipBlitRects(bounds, unused, rect);
}

// Edges are clipped top, bottom, left, right, with an emptiness test after each, and each source
// edge moves by its destination edge's shift, so both rectangles keep the same size. For example,
// bounds.y1 = 0 and destRect.y1 = -5 give sourceRect.y1 += 5 and destRect.y1 = 0. A false result
// can leave both rectangles partly clipped.
bool ClipBlitRects(const Rect& bounds, Rect& sourceRect, Rect& destRect)
{
    if (destRect.y1 < bounds.y1) {
        sourceRect.y1 += bounds.y1 - destRect.y1;
        destRect.y1 = bounds.y1;
    }
    if (destRect.y1 >= destRect.y2)
        return false;
    if (destRect.y2 > bounds.y2) {
        sourceRect.y2 -= destRect.y2 - bounds.y2;
        destRect.y2 = bounds.y2;
    }
    if (destRect.y1 >= destRect.y2)
        return false;
    if (destRect.x1 < bounds.x1) {
        sourceRect.x1 += bounds.x1 - destRect.x1;
        destRect.x1 = bounds.x1;
    }
    if (destRect.x1 >= destRect.x2)
        return false;
    if (destRect.x2 > bounds.x2) {
        sourceRect.x2 -= destRect.x2 - bounds.x2;
        destRect.x2 = bounds.x2;
    }
    return destRect.x1 < destRect.x2;
}

namespace {

// The bits are 1 above, 2 right of, 4 below and 8 left of the box. All four limits count as
// inside.
template <typename T>
uint32_t Outcode(T x, T y, T left, T top, T right, T bottom)
{
    uint32_t code = 0;
    if (y < top)
        code |= 1;
    if (x > right)
        code |= 2;
    if (y > bottom)
        code |= 4;
    if (x < left)
        code |= 8;
    return code;
}

// Moves (x, y) onto the border its code points past; (ox, oy) is the other end. Right and bottom are
// the last pixel's coordinates. Integer frames truncate each intersection toward zero.
template <typename T>
void MoveOntoBorder(T& x, T& y, T ox, T oy, uint32_t code, T left, T top, T right, T bottom, T x1, T x2, T y1, T y2)
{
    // For a vertical line, y snaps to bottom when it lies at or past top, otherwise to top; x is
    // left alone, and the caller's recheck rejects it if it is outside.
    if (x1 == x2) {
        y = y >= top ? bottom : top;
        return;
    }
    if (y1 == y2) {
        x = x >= left ? right : left;
        return;
    }
    // Slope and intercept come from this end and the other end, in the form y = x·m + b. For
    // example, (-2, 0) to (4, 6) gives m = 1 and b = 2.
    float m = (static_cast<float>(y) - static_cast<float>(oy)) / (static_cast<float>(x) - static_cast<float>(ox));
    float b = static_cast<float>(y) - static_cast<float>(x) * m;
    auto inside = [&](T px, T py) { return px >= left && px <= right && py >= top && py <= bottom; };
    // Far-off intersections are clamped before the conversion; they fail the inside test anyway.
    auto conv = [](float v) {
        if (!(v > -1.0e9f))
            v = -1.0e9f;
        if (v > 1.0e9f)
            v = 1.0e9f;
        return static_cast<T>(v);
    };
    // Edges are tried top, right, bottom, left, and the first intersection inside the box wins. In
    // the example with left = 0, the left edge gives (0, 2). If no intersection is inside, the
    // point stays put and ClipLineT rejects the line.
    if (code & 1) {
        T ny = top, nx = conv((static_cast<float>(top) - b) / m);
        if (inside(nx, ny)) { x = nx; y = ny; return; }
    }
    if (code & 2) {
        T nx = right, ny = conv(static_cast<float>(right) * m + b);
        if (inside(nx, ny)) { x = nx; y = ny; return; }
    }
    if (code & 4) {
        T ny = bottom, nx = conv((static_cast<float>(bottom) - b) / m);
        if (inside(nx, ny)) { x = nx; y = ny; return; }
    }
    if (code & 8) {
        T nx = left, ny = conv(static_cast<float>(left) * m + b);
        if (inside(nx, ny)) { x = nx; y = ny; return; }
    }
}

template <typename T>
bool ClipLineT(T left, T top, T right, T bottom, T& x1, T& y1, T& x2, T& y2)
{
    uint32_t c1 = Outcode(x1, y1, left, top, right, bottom);
    uint32_t c2 = Outcode(x2, y2, left, top, right, bottom);
    // When both ends are inside, the line is kept unchanged; when both are outside the same edge,
    // it is rejected.
    if ((c1 | c2) == 0)
        return true;
    if (c1 & c2)
        return false;
    // Copies are moved so the inputs stay untouched on false, and both moves use the original
    // ends.
    T nx1 = x1, ny1 = y1, nx2 = x2, ny2 = y2;
    if (c1)
        MoveOntoBorder(nx1, ny1, x2, y2, c1, left, top, right, bottom, x1, x2, y1, y2);
    if (c2)
        MoveOntoBorder(nx2, ny2, x1, y1, c2, left, top, right, bottom, x1, x2, y1, y2);
    // This rejects lines whose moved ends still fall outside, such as a line passing beyond a
    // corner.
    if (Outcode(nx1, ny1, left, top, right, bottom) != 0 || Outcode(nx2, ny2, left, top, right, bottom) != 0)
        return false;
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    return true;
}

} // namespace

bool ClipLine(const Rect& bounds, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    // Empty bounds are refused here, before x2 - 1 could make right fall below left.
    if (bounds.IsEmpty())
        return false;
    // Bounds become inclusive last-pixel coordinates: {0, 0, 10, 10} gives right = bottom = 9.
    return ClipLineT<int32_t>(bounds.x1, bounds.y1, bounds.x2 - 1, bounds.y2 - 1, x1, y1, x2, y2);
}

bool ClipLineFloat(const Rect& bounds, float& x1, float& y1, float& x2, float& y2)
{
    if (bounds.IsEmpty())
        return false;
    // The float form uses the same inclusive limits, and its intersections are not truncated.
    return ClipLineT<float>(static_cast<float>(bounds.x1), static_cast<float>(bounds.y1),
                            static_cast<float>(bounds.x2 - 1), static_cast<float>(bounds.y2 - 1), x1, y1, x2, y2);
}
