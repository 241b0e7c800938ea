// Plain frames in the four pixel formats: geometry, pixels, fills, clears, lines, queries and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "tests/storefront/graphics/GraphicsFixture.h"
#include "storefront/blit/Blend565.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"

namespace {

// Lines and fills on 8-bit frames map colours through the global palette, so every test installs
// the test palette and clears it afterwards.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { SetTestGlobalPalette(); }
    void TearDown() override { ClearGlobalPalettes(); }
};

TEST_F(FrameTest, CreateBuildsTheRowTable)
{
    CFrame f;
    f.Create(1, 1, 16);
    ASSERT_NE(f.GetRowOffsets(), nullptr);
    // The row table has an entry past the last row: a 1-pixel-high frame still has an offset at
    // index 1.
    EXPECT_EQ(f.GetRowOffsets()[1], 1u);
    EXPECT_EQ(f.GetPitch(), 1u);
    f.Create(10, 6, 24);
    EXPECT_EQ(f.GetPitch(), 10u);
    // Offsets count pixels, not bytes: row 5 of a 10-wide frame is at 50 even at 24 bits.
    EXPECT_EQ(f.GetRowOffsets()[5], 50u);
    EXPECT_EQ(f.GetFormat(), PixelFormat::kDepth24);
    EXPECT_EQ(f.GetWidthShift(), 3u);
    EXPECT_EQ(f.GetHeightShift(), 2u);
    uint8_t* pixels = f.GetPixels();
    // Allocating the same size again returns 10 and keeps the existing buffer.
    EXPECT_EQ(f.Allocate(10, 6, 24), 10u);
    EXPECT_EQ(f.GetPixels(), pixels);
    // 12 bits is not a supported depth: Allocate returns 0 and leaves the frame at 0 bits per
    // pixel.
    EXPECT_EQ(f.Allocate(4, 4, 12), 0u);
    EXPECT_EQ(f.GetBitsPerPixel(), 0u);
}

TEST_F(FrameTest, SetAndGetPixelInEveryFormat)
{
    CColour c;
    // Entry 100 of the test palette is (100, 155, 50), so at 8 bits the stored value is that
    // index.
    c.SetRgbaForCurrentPalette(100, 155, 50, 77);
    struct Case {
        uint32_t bits;
        uint32_t want;
    } cases[] = {{8, 100}, {16, PackRgb565(100, 155, 50)}, {24, 0x649B32}, {32, 0x4D649B32}};
    for (const Case& k : cases) {
        CFrame f;
        f.Create(4, 4, k.bits);
        // Pixel coordinates are in the parent's space: with the frame at (-10, -10), the frame
        // covers -10 to -7 on each axis.
        f.SetPosition(-10, -10);
        f.SetPixel(-10, -10, c);
        // x -6 would be inside the frame, but y 0 is not, so nothing is written.
        f.SetPixel(-10 + 4, 0, c);  // outside: ignored
        EXPECT_EQ(f.GetPixel(-10, -10), k.want) << k.bits << " bits";
        EXPECT_EQ(f.GetPixel(-9, -10), 0u) << k.bits << " bits";
        EXPECT_EQ(f.GetPixel(100, 100), 0u) << k.bits << " bits";
        EXPECT_TRUE(f.IsPixelOpaque(-10, -10)) << k.bits << " bits";
        CColour back;
        EXPECT_TRUE(f.GetPixelColour(-10, -10, back)) << k.bits << " bits";
        EXPECT_FALSE(f.GetPixelColour(50, 50, back));
        // After the failed out-of-frame read, `back` is expected to have alpha 0.
        EXPECT_EQ(back.alpha, 0);
    }
}

TEST_F(FrameTest, FillsClearsAndThirtyTwoBitExceptions)
{
    CColour c(255, 255, 255, 255);
    for (uint32_t bits : {8u, 16u, 24u, 32u}) {
        CFrame f;
        f.Create(5, 5, bits);
        f.FillBytes(0x11);
        f.Fill(c);
        f.FillRect(Rect{1, 1, 3, 3}, c);
        f.ClearRect(Rect{0, 0, 2, 2});
        f.DrawLine(0, 4, 4, 4, c);
        uint32_t bytes = bits / 8;
        const uint8_t* p = f.GetPixels();
        if (bits == 32) {
            // Fill, FillRect, ClearRect and DrawLine leave a 32-bit frame alone.
            for (uint32_t i = 0; i < 5 * 5 * 4; ++i)
                ASSERT_EQ(p[i], 0x11) << "byte " << i;
            f.Clear();
            EXPECT_FALSE(f.HasAnyPixel());
            continue;
        }
        // Pixel (0, 0) lies in ClearRect {0, 0, 2, 2}.
        EXPECT_EQ(p[0], 0) << bits;                 // cleared
        // Pixel (4, 0) is outside both rectangles and off the line on row 4, so it holds the
        // colour from Fill and not the 0x11 bytes.
        EXPECT_NE(p[4 * bytes], 0x11) << bits;     // filled
        // Pixel (1, 1) was set by FillRect and then cleared by ClearRect, so the later call wins.
        EXPECT_EQ(p[(5 * 1 + 1) * bytes], 0) << bits;
        f.Clear();
        for (uint32_t i = 0; i < 5 * 5 * bytes; ++i)
            ASSERT_EQ(p[i], 0) << bits;
    }
}

TEST_F(FrameTest, ClearRectOfAFramePlacedAwayFromTheOrigin)
{
    // The frame covers x 3..8 and y 2..6 of its parent; rectangles are in the parent's space.
    const struct {
        const char* name;
        Rect rect;
        Rect cleared;  // in the frame's own space
    } cases[] = {
        {"inside", Rect{4, 3, 6, 5}, Rect{1, 1, 3, 3}},
        {"over the top-left corner", Rect{0, 0, 5, 4}, Rect{0, 0, 2, 2}},
        {"over the bottom-right corner", Rect{7, 5, 20, 20}, Rect{4, 3, 6, 5}},
        {"left of the frame", Rect{0, 0, 3, 7}, Rect{}},
    };
    for (uint32_t bits : {8u, 16u, 24u}) {
        for (const auto& c : cases) {
            CFrame f;
            f.Create(6, 5, bits);
            f.SetPosition(3, 2);
            f.FillBytes(0x11);
            f.ClearRect(c.rect);
            const uint32_t bytes = bits / 8;
            const uint8_t* p = f.GetPixels();
            for (int32_t y = 0; y < 5; ++y) {
                for (int32_t x = 0; x < 6; ++x) {
                    const bool inside = x >= c.cleared.x1 && x < c.cleared.x2 && y >= c.cleared.y1 && y < c.cleared.y2;
                    const uint8_t want = inside ? 0 : 0x11;
                    for (uint32_t b = 0; b < bytes; ++b)
                        ASSERT_EQ(p[(y * f.GetPitch() + x) * bytes + b], want)
                            << c.name << ", " << bits << " bits, x " << x << " y " << y;
                }
            }
        }
    }
}

TEST_F(FrameTest, SixteenBitFillRectBlendsByAlpha)
{
    CFrame f;
    f.Create(4, 1, 16);
    CColour grey(128, 128, 128, 255);
    f.Fill(grey);
    uint32_t before = f.GetPixel(0, 0);
    CColour clear(255, 0, 0, 0);
    // Alpha 0 leaves the 16-bit pixels exactly as they were.
    f.FillRect(Rect{0, 0, 4, 1}, clear);
    EXPECT_EQ(f.GetPixel(0, 0), before);
    CColour red(255, 0, 0, 255);
    f.FillRect(Rect{0, 0, 2, 1}, red);
    // Opaque red writes pure 565 red, replacing the grey.
    EXPECT_EQ(f.GetPixel(0, 0), 0xF800u);
    CColour half(255, 0, 0, 128);
    f.FillRect(Rect{2, 0, 4, 1}, half);
    // At alpha 128 the result equals Blend565Plain of the colour over the old pixel with weight
    // 128.
    EXPECT_EQ(f.GetPixel(2, 0), Blend565Plain(0xF800, before, 128));
}

// Bresenham from the centre to points in all eight octants, against a reference walk.
TEST_F(FrameTest, LinesInEveryOctant)
{
    const std::pair<int, int> ends[] = {{8, 3}, {3, 8}, {-3, 8}, {-8, 3}, {-8, -3}, {-3, -8}, {3, -8}, {8, -3}, {0, 0}, {5, 5}};
    for (auto [ex, ey] : ends) {
        CFrame f;
        f.Create(21, 21, 8);
        CColour c;
        c.SetFromPaletteIndex(9);
        f.DrawLine(10, 10, 10 + ex, 10 + ey, c);
        std::set<std::pair<int, int>> want;
        // The reference steps along the longer axis and carries an error term, starting at half
        // the major length, to decide when to step the shorter axis.
        int dx = std::abs(ex), dy = std::abs(ey), sx = ex >= 0 ? 1 : -1, sy = ey >= 0 ? 1 : -1;
        int major = std::max(dx, dy), minor = std::min(dx, dy), error = major / 2, x = 10, y = 10;
        for (int i = 0; i <= major; ++i) {
            want.insert({x, y});
            error += minor;
            bool step = error >= major;
            if (step)
                error -= major;
            if (dx >= dy) {
                x += sx;
                y += step ? sy : 0;
            } else {
                y += sy;
                x += step ? sx : 0;
            }
        }
        // The reference must reach the end point, so the comparison below cannot pass with a short
        // line on both sides.
        EXPECT_TRUE(want.count({10 + ex, 10 + ey})) << "end " << ex << "," << ey;
        // Every pixel must match the reference set exactly: index 9 on the line, 0 elsewhere.
        for (int y2 = 0; y2 < 21; ++y2)
            for (int x2 = 0; x2 < 21; ++x2)
                ASSERT_EQ(f.GetPixel(x2, y2), want.count({x2, y2}) ? 9u : 0u)
                    << "end " << ex << "," << ey << " at " << x2 << "," << y2;
    }
}

TEST_F(FrameTest, ClippedLineAndOutline)
{
    CFrame f;
    f.Create(10, 10, 8);
    CColour c;
    c.SetFromPaletteIndex(3);
    // A vertical line running far past both edges is clipped and still fills every row of column
    // 5.
    f.DrawLine(5, -10, 5, 200, c);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(f.GetPixel(5, y), 3u);
    CFrame one;
    one.Create(3, 3, 8);
    // Rectangles exclude their right and bottom edges, so a {0, 0, 1, 1} outline is the single
    // pixel (0, 0).
    one.DrawRectOutline(Rect{0, 0, 1, 1}, c);
    EXPECT_EQ(one.GetPixel(0, 0), 3u);
    EXPECT_EQ(one.GetPixel(1, 0), 0u);
    EXPECT_EQ(one.GetPixel(0, 1), 0u);
}

TEST_F(FrameTest, BlitRefusesEmptyDestinationsAndOutsideRectangles)
{
    CFrame source, empty, dest;
    source.Create(4, 4, 16);
    dest.Create(4, 4, 16);
    Rect s{0, 0, 4, 4}, d{0, 0, 4, 4};
    // A destination without pixels refuses the blit.
    EXPECT_FALSE(empty.Blit(&source, s, d, &NormalRegistry::Instance()));
    Rect s2{0, 0, 4, 4}, d2{10, 10, 14, 14};
    // A destination rectangle entirely outside the 4 by 4 destination is refused.
    EXPECT_FALSE(dest.Blit(&source, s2, d2, &NormalRegistry::Instance()));
    // A source rectangle larger than the source is held inside it.
    CColour white(255, 255, 255, 255);
    source.Fill(white);
    Rect s3{-2, -2, 10, 10}, d3{-2, -2, 10, 10};
    EXPECT_TRUE(dest.Blit(&source, s3, d3, &NormalRegistry::Instance()));
    // Only the overlap is copied; (3, 3) receives opaque 16-bit white.
    EXPECT_EQ(dest.GetPixel(3, 3), 0xFFFFu);
    EXPECT_TRUE(dest.DrawFrame(&source, 0, 0, &NormalRegistry::Instance()));
}

TEST_F(FrameTest, OpaqueBoundsAndAnyPixel)
{
    CFrame f;
    f.Create(6, 5, 32);
    EXPECT_FALSE(f.HasAnyPixel());
    Rect r;
    // A 32-bit frame with no opaque pixel gives an all-zero rectangle.
    f.GetOpaqueBounds(r);
    EXPECT_EQ(r, (Rect{0, 0, 0, 0}));
    CColour c(1, 2, 3, 9);
    f.SetPixel(1, 3, c);
    f.SetPixel(4, 1, c);
    f.GetOpaqueBounds(r);
    // Pixels at (1, 3) and (4, 1) give bounds x 1 to 4 and y 1 to 3, written with exclusive right
    // and bottom edges as {1, 1, 5, 4}.
    EXPECT_EQ(r, (Rect{1, 1, 5, 4}));
    EXPECT_TRUE(f.HasAnyPixel());
    CFrame sixteen;
    sixteen.Create(2, 2, 16);
    sixteen.SetPixel(0, 0, c);
    // At 16 bits HasAnyPixel answers false even after a pixel has been set.
    EXPECT_FALSE(sixteen.HasAnyPixel());
}

TEST_F(FrameTest, CopyFromTakesPixelsAlphaPlaneAndPalette)
{
    CFrame source;
    source.Create(4, 4, 16);
    source.SetPosition(10, 20);
    CColour c(255, 0, 0, 255);
    // Parent coordinates (11, 21) are local pixel (1, 1) of the frame placed at (10, 20).
    source.SetPixel(11, 21, c);
    uint8_t alphas[16];
    for (int i = 0; i < 16; ++i)
        alphas[i] = static_cast<uint8_t>(i * 10);
    ASSERT_TRUE(source.SetAlphaPlane(alphas));
    CPalette palette;
    palette.Create(CPalette::kColours);
    source.SetPalette(palette);
    CFrame copy;
    // The rectangle is in parent space: {11, 21, 13, 23} is local {1, 1, 3, 3}, a 2 by 2 copy.
    copy.CopyFrom(source, Rect{11, 21, 13, 23});
    EXPECT_EQ(copy.GetWidth(), 2u);
    EXPECT_EQ(copy.GetPixel(0, 0), 0xF800u);
    ASSERT_NE(copy.GetPlane5(), nullptr);
    // Copy pixel 0 is source pixel (1, 1), alpha index 1 * 4 + 1 = 5, so 50.
    EXPECT_EQ(copy.GetPlane5()[0], 50);
    // Copy pixel 3 is its (1, 1), which is source (2, 2), alpha index 10, so 100.
    EXPECT_EQ(copy.GetPlane5()[3], 100);
    EXPECT_NE(copy.GetPalette(), nullptr);
    CFrame whole;
    whole.CopyFrame(source);
    // CopyFrame keeps the source's position, so the pixel is still read at (11, 21).
    EXPECT_EQ(whole.GetX(), 10);
    EXPECT_EQ(whole.GetPixel(11, 21), 0xF800u);
}

TEST_F(FrameTest, FreePixelsOfABorrowedFrameForgetsThem)
{
    CFrame f;
    f.Create(2, 2, 8);
    f.FreePixels();
    // Once freed, the frame has no pixels and its freed-mask bits are clear; reads then give 0 and
    // "not opaque".
    EXPECT_EQ(f.GetPixels(), nullptr);
    EXPECT_EQ(f.GetFormat() & PixelFormat::kFreedMask, 0u);
    EXPECT_EQ(f.GetPixel(0, 0), 0u);
    EXPECT_FALSE(f.IsPixelOpaque(0, 0));
}

TEST_F(FrameTest, TableRemapAtEightAndTwentyFourBits)
{
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(255 - i);
    CFrame f;
    f.Create(3, 3, 8);
    CColour c;
    c.SetFromPaletteIndex(10);
    f.Fill(c);
    // The table maps v to 255 - v; only columns 0 and 1 change, from 10 to 245.
    f.ApplyTableToRect(Rect{0, 0, 2, 3}, table);
    EXPECT_EQ(f.GetPixel(0, 0), 245u);
    EXPECT_EQ(f.GetPixel(2, 0), 10u);
    // The four-number form with reversed corners changes nothing.
    f.ApplyTableToRect(2, 0, 1, 3, table);  // reversed corners: nothing
    EXPECT_EQ(f.GetPixel(2, 0), 10u);
}

TEST_F(FrameTest, TableRemapAtSixteenAndTwentyFourBitsUsesTheGreyRatio)
{
    uint8_t identity[256], halve[256];
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<uint8_t>(i);
        halve[i] = static_cast<uint8_t>(i / 2);
    }
    // At 16 and 24 bits the table cannot be applied per value; the ratio it gives a grey is found
    // through the global palette and applied to the pixel instead.
    CPalette& global = GetGlobalPalette();
    uint32_t grey = global.FindNearest(128, 128, 128, 0, 256);
    // The ratio is the first channel of the grey's mapped entry over that of the grey itself;
    // halving makes it less than 1.
    float ratio = float(global.table[3 * halve[grey]]) / float(global.table[3 * grey]);
    ASSERT_LT(ratio, 1.0f);

    CFrame sixteen;
    sixteen.Create(2, 1, 16);
    CColour c(200, 100, 50, 255);
    sixteen.Fill(c);
    sixteen.ApplyTableToRect(Rect{0, 0, 2, 1}, identity);
    // The identity table gives a ratio of 1 and leaves the pixel unchanged.
    EXPECT_EQ(sixteen.GetPixel(0, 0), c.value565);
    sixteen.ApplyTableToRect(Rect{0, 0, 1, 1}, halve);
    // At 16 bits the pixel is blended toward black with weight (1 - ratio) * 255; pixel 1 lies
    // outside the rectangle and is unchanged.
    EXPECT_EQ(sixteen.GetPixel(0, 0), Blend565Plain(0, c.value565, static_cast<uint32_t>((1.0f - ratio) * 255.0f)));
    EXPECT_EQ(sixteen.GetPixel(1, 0), c.value565);

    CFrame wide;
    wide.Create(1, 1, 24);
    wide.Fill(c);
    wide.ApplyTableToRect(Rect{0, 0, 1, 1}, halve);
    // At 24 bits red (200) is scaled by the ratio and rounded to the nearest value.
    EXPECT_EQ(wide.GetPixel(0, 0) >> 16, static_cast<uint32_t>(std::nearbyint(200 * ratio)));
}

} // namespace
