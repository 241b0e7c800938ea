// The frames' anti-aliased line operation: positioned end points, depths, proxies and dirty marks.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"
#include "storefront/graphics/Proxy/CProxyFrame.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

std::vector<uint8_t> Bytes(const CFrame& f)
{
    const uint8_t* p = f.GetPixels();
    return std::vector<uint8_t>(p, p + static_cast<size_t>(f.GetWidth()) * f.GetHeight() * f.GetBytesPerPixel());
}

TEST(FrameAntiAliasedLine, HorizontalLineAtAWholeRowOfAPlacedFrame)
{
    // Frame placed at (10, 20): y = 25.0 is local row 5 at full weight; row 6 takes weight 0.
    struct Case {
        const char* name;
        uint32_t bits;
        uint32_t expected;  // the stored value of a drawn pixel over black
    };
    CColour white(255, 255, 255, 255);
    const Case cases[] = {
        {"16 bits: one step short of the colour per channel", 16, Blend565Plain(white.Value565(), 0, 255)},
        {"24 bits: each byte 255 x 255 / 256", 24, 0xFEFEFE},
    };
    for (const Case& c : cases) {
        CFrame frame;
        frame.Create(16, 12, c.bits);
        frame.SetPosition(10, 20);
        frame.DrawAntiAliasedLine(12.0f, 25.0f, 18.0f, 25.0f, white);
        for (int32_t x = 0; x < 16; ++x) {
            const bool drawn = x >= 2 && x <= 8;
            EXPECT_EQ(frame.GetPixel(10 + x, 25), drawn ? c.expected : 0u) << c.name << " column " << x;
            EXPECT_EQ(frame.GetPixel(10 + x, 26), 0u) << c.name << " column " << x;
        }
    }
}

TEST(FrameAntiAliasedLine, EightBitFramesBlendThroughTheGlobalPalette)
{
    // Entry i = (i, 255 - i, i / 2), 0 black and 255 white. A white line over black at weight 255 gives
    // channels 254, and the pixel takes the 15-to-8 map's index for them; the next row keeps index 0.
    SetTestGlobalPalette();
    RebuildGlobalPaletteTables();
    CColour white;
    white.SetFromPaletteIndex(255);
    CFrame frame;
    frame.Create(12, 6, 8);
    frame.SetPosition(-4, 3);
    frame.DrawAntiAliasedLine(-2.0f, 5.0f, 5.0f, 5.0f, white);
    const uint8_t expected = Get555ToIndexMap().table[PackRgb555(254, 254, 254)];
    ASSERT_NE(expected, 0);
    for (int32_t x = -4; x < 8; ++x) {
        EXPECT_EQ(frame.GetPixel(x, 5), x >= -2 && x <= 5 ? expected : 0u) << "column " << x;
        EXPECT_EQ(frame.GetPixel(x, 6), 0u) << "column " << x;
    }
    ClearGlobalPalettes();
}

TEST(FrameAntiAliasedLine, FramesThatCannotTakeItAreLeftAlone)
{
    CColour white(255, 255, 255, 255);
    CFrame wide;
    wide.Create(8, 8, 32);
    const std::vector<uint8_t> before = Bytes(wide);
    wide.DrawAntiAliasedLine(0.0f, 0.0f, 7.0f, 7.0f, white);
    EXPECT_EQ(Bytes(wide), before);

    CFrame empty;
    empty.DrawAntiAliasedLine(0.0f, 0.0f, 7.0f, 7.0f, white);  // no pixels: nothing to touch
    EXPECT_EQ(empty.GetPixels(), nullptr);

    // A run-length frame's first plane holds codes, not pixels: a line would corrupt them.
    std::vector<uint8_t> codes = {0, 0, 0, 0, 0x04, 0x34, 0x12, 0x84};
    const uint32_t size = static_cast<uint32_t>(codes.size());
    std::memcpy(codes.data(), &size, 4);
    const uint32_t rows[2] = {4, 7};
    RunLengthPlane planes[5] = {{codes.data(), size, rows}, {}, {}, {}, {}};
    CFrame coded;
    ASSERT_TRUE(coded.SetRunLengthPlanes(4, 2, 16, PixelFormat::kRunLengthWide, planes));
    const std::vector<uint8_t> stored(coded.GetPixels(), coded.GetPixels() + size);
    coded.DrawAntiAliasedLine(0.0f, 0.5f, 3.0f, 0.5f, white);
    EXPECT_EQ(std::vector<uint8_t>(coded.GetPixels(), coded.GetPixels() + size), stored);
}

TEST(FrameAntiAliasedLine, OffsetAndClipProxiesPlaceAndCutTheLine)
{
    CColour red(255, 0, 0, 255);
    CFrame direct, throughOffset, throughClip;
    for (CFrame* f : {&direct, &throughOffset, &throughClip})
        f->Create(40, 30, 16);

    // Through an offset proxy the end points move by minus the offset.
    COffsetProxyFrame offset;
    offset.SetTarget(&throughOffset);
    offset.SetOffset(3, -2);
    offset.DrawAntiAliasedLine(8.25f, 6.5f, 30.0f, 21.75f, red);
    direct.DrawAntiAliasedLine(5.25f, 8.5f, 27.0f, 23.75f, red);
    EXPECT_EQ(Bytes(throughOffset), Bytes(direct));

    // Through a clip proxy nothing lands outside the clip, and something lands inside it.
    CClippedProxyFrame clipped;
    clipped.SetTargetAndClip(&throughClip, Rect{10, 5, 25, 20});
    clipped.DrawAntiAliasedLine(0.0f, 0.0f, 39.0f, 29.0f, red);
    bool inside = false;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool in = x >= 10 && x < 25 && y >= 5 && y < 20;
            if (!in) {
                ASSERT_EQ(throughClip.GetPixel(x, y), 0u) << x << ", " << y;
            }
            inside = inside || (in && throughClip.GetPixel(x, y) != 0);
        }
    EXPECT_TRUE(inside);
}

TEST(FrameAntiAliasedLine, DirtyFrameMarksEveryPixelItDraws)
{
    // Lines at random end points (some off the frame, some not finite): the mirror that receives only
    // the dirty runs equals the frame after each pass.
    CDirtyRectFrame frame;
    frame.SetBufferCount(1);
    frame.Create(120, 80, 16);
    CFrame background, mirror;
    background.Create(120, 80, 16);
    mirror.Create(120, 80, 16);
    frame.SetBackground(&background);
    frame.Clear();
    uint32_t seed = 3;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int pass = 0; pass < 30; ++pass) {
        for (int k = 0; k < 4; ++k) {
            CColour c(next(256), next(256), next(256), 255);
            auto coordinate = [&](uint32_t range) { return static_cast<float>(next(range * 8)) / 8.0f - 10.0f; };
            const float x1 = coordinate(140), y1 = coordinate(100), x2 = coordinate(140), y2 = coordinate(100);
            frame.DrawAntiAliasedLine(x1, y1, k == 3 && pass % 5 == 0 ? nan : x2, y2, c);
        }
        frame.BlitDirtyTo(mirror, 0, 0, &NormalRegistry::Instance());
        ASSERT_EQ(Bytes(mirror), Bytes(frame)) << "pass " << pass;
        frame.Clear();
    }
}

} // namespace
