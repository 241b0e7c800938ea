// Rectangle and line clipping.
#include <gtest/gtest.h>

#include "storefront/blit/Rect.h"

namespace {

// ClipRect trims the rectangle in place to the bounds and returns whether anything is left. The
// cases show right and bottom are exclusive: a rectangle starting at x 100 fails, and so does one
// whose left equals its right.
TEST(ClipRect, Cases)
{
    const Rect bounds{0, 0, 100, 100};
    struct Case {
        const char* name;
        Rect in;
        bool ok;
        Rect out;
    } cases[] = {
        {"inside", {10, 10, 20, 20}, true, {10, 10, 20, 20}},
        {"overlaps every edge", {-5, -5, 105, 105}, true, {0, 0, 100, 100}},
        {"touches the right edge only", {100, 10, 120, 20}, false, {}},
        {"above", {10, -20, 20, 0}, false, {}},
        {"empty", {10, 10, 10, 20}, false, {}},
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        EXPECT_EQ(ClipRect(bounds, r), c.ok) << c.name;
        // The result is compared only on success; what the rectangle holds after a failure is not
        // part of the rule.
        if (c.ok)
            EXPECT_EQ(r, c.out) << c.name;
    }
}

// The destination is clipped to the bounds and each source edge moves by the same amount. In "all
// edges" the destination loses 1, 2, 3 and 4 on its four sides, so source 0, 0, 104, 106 becomes
// 1, 2, 101, 102.
TEST(ClipBlitRects, SourceEdgesMoveWithTheDestination)
{
    struct Case {
        const char* name;
        Rect dest, source;
        bool ok;
        Rect wantDest, wantSource;
    } cases[] = {
        {"left edge", {-10, 5, 20, 15}, {0, 0, 30, 10}, true, {0, 5, 20, 15}, {10, 0, 30, 10}},
        {"all edges", {-1, -2, 103, 104}, {0, 0, 104, 106}, true, {0, 0, 100, 100}, {1, 2, 101, 102}},
        {"outside", {200, 0, 210, 10}, {0, 0, 10, 10}, false, {}, {}},
    };
    for (const Case& c : cases) {
        Rect d = c.dest, s = c.source;
        EXPECT_EQ(ClipBlitRects(Rect{0, 0, 100, 100}, s, d), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(d, c.wantDest) << c.name;
            EXPECT_EQ(s, c.wantSource) << c.name;
        }
    }
}

// ClipLine moves the end points in place, and clipped ends land on the last pixel inside (99), not
// on the exclusive edge 100. "misses a corner" runs along x + y = -5, which never meets x >= 0 and
// y >= 0 together, so it fails.
TEST(ClipLine, Cases)
{
    const Rect bounds{0, 0, 100, 100};
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        bool ok;
        int32_t wx1, wy1, wx2, wy2;
    } cases[] = {
        {"inside", 1, 2, 3, 4, true, 1, 2, 3, 4},
        {"vertical through", 5, -10, 5, 200, true, 5, 0, 5, 99},
        {"horizontal through", -10, 7, 300, 7, true, 0, 7, 99, 7},
        {"diagonal through", -10, -10, 200, 200, true, 0, 0, 99, 99},
        {"wholly left", -10, 0, -1, 50, false, 0, 0, 0, 0},
        {"misses a corner", -10, 5, 5, -10, false, 0, 0, 0, 0},
        {"one end outside", 50, 50, 150, 50, true, 50, 50, 99, 50},
    };
    for (const Case& c : cases) {
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(ClipLine(bounds, x1, y1, x2, y2), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(x1, c.wx1) << c.name;
            EXPECT_EQ(y1, c.wy1) << c.name;
            EXPECT_EQ(x2, c.wx2) << c.name;
            EXPECT_EQ(y2, c.wy2) << c.name;
        }
    }
}

// The float form follows the same last-pixel rule: a vertical line from y -10 to 200 ends at 0 and
// 99.
TEST(ClipLineFloat, ClipsToTheLastPixel)
{
    float x1 = 5, y1 = -10, x2 = 5, y2 = 200;
    EXPECT_TRUE(ClipLineFloat(Rect{0, 0, 100, 100}, x1, y1, x2, y2));
    EXPECT_EQ(y1, 0.0f);
    EXPECT_EQ(y2, 99.0f);
}

} // namespace
