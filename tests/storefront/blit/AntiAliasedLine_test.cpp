// Anti-aliased lines: weights of the two straddled pixels, major axis choice, clipping and guards.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "storefront/blit/AntiAliasedLine.h"
#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/PixelView.h"

namespace {

// A frame of w x h pixels inside a buffer with a guard border of G pixels on every side.
struct Guarded {
    // The guard border makes the buffer pitch = w + 2G pixels wide and h + 2G rows tall. For
    // example, 16 x 14 at 3 bytes becomes 22 x 20 pixels, or 1320 bytes.
    static constexpr uint32_t G = 3;
    // The whole buffer is first filled with kGuard, and the constructor then zeroes only the
    // frame's rows. Any border byte that no longer equals kGuard was therefore written by a draw.
    static constexpr uint8_t kGuard = 0x5A;
    uint32_t w, h, bytes, pitch;
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> rows;
    Guarded(uint32_t width, uint32_t height, uint32_t b)
        : w(width), h(height), bytes(b), pitch(width + 2 * G), buffer(pitch * (height + 2 * G) * b, kGuard), rows(height)
    {
        for (uint32_t y = 0; y < h; ++y) {
            // Row starts are counted in pixels from Origin (y * pitch), so each row skips the 2G
            // border pixels of the row before.
            rows[y] = y * pitch;
            std::fill_n(Pixel(0, y), w * bytes, 0);
        }
    }
    // Origin is frame pixel (0, 0), which sits G rows and G pixels into the buffer, scaled by the
    // bytes per pixel.
    uint8_t* Origin() { return buffer.data() + (G * pitch + G) * bytes; }
    uint8_t* Pixel(uint32_t x, uint32_t y) { return buffer.data() + ((G + y) * pitch + G + x) * bytes; }
    PixelView View()
    {
        PixelView v(Origin(), rows.data(), pitch, PixelFormat::DepthBits(bytes * 8));
        v.SetSize(w, h);
        return v;
    }
    bool GuardIntact()
    {
        // Walks every pixel of the padded buffer, skips those inside the w x h frame, and requires
        // each byte of the rest to still hold kGuard.
        for (uint32_t y = 0; y < h + 2 * G; ++y)
            for (uint32_t x = 0; x < pitch; ++x) {
                bool inside = y >= G && y < G + h && x >= G && x < G + w;
                if (inside)
                    continue;
                for (uint32_t i = 0; i < bytes; ++i)
                    if (buffer[(y * pitch + x) * bytes + i] != kGuard)
                        return false;
            }
        return true;
    }
};

TEST(AntiAliasedLine, MulDivRoundsAndAnswersMinusOneForZero)
{
    // Each row is a, b, c and the expected MulDiv(a, b, c). Halves round away from zero: 1 x 65536
    // / 3 = 21845.33 gives 21845, 2 x 65536 / 3 = 43690.67 gives 43691, and -5 / 2 = -2.5 gives
    // -3. A zero divisor answers -1.
    const int32_t cases[][4] = {{1, 65536, 3, 21845},   {2, 65536, 3, 43691},  {-2, 65536, 3, -43691},
                                {5, 1, 2, 3},            {-5, 1, 2, -3},        {7, 65536, 0, -1},
                                {0, 65536, 5, 0},        {65536, 65536, 65536, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c[0], c[1], c[2]), c[3]) << c[0] << " x " << c[1] << " / " << c[2];
}

TEST(AntiAliasedLine, WeightsOfTheStraddledPixels)
{
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        uint32_t x, y;       // a pixel on the line
        uint32_t expected;   // its 24-bit blue byte after drawing white-blue 255 over 0
    };
    // The two straddled pixels' weights sum to 255. A line at y 10.5 gives rows 10 and 11 weights
    // 127 and 128. A line at x 4.25 gives column 4 weight 191 and column 5 weight 64, so the blue
    // byte is 255 x 64 / 256 = 63.
    const Case cases[] = {
        {"horizontal at 10.0: row 10 full", 2.0f, 10.0f, 12.0f, 10.0f, 5, 10, 255 * 255 / 256},
        {"horizontal at 10.0: row 11 untouched", 2.0f, 10.0f, 12.0f, 10.0f, 5, 11, 0},
        {"at 10.5: row 11 weight 128", 2.0f, 10.5f, 12.0f, 10.5f, 5, 11, 255 * 128 / 256},
        {"at 10.5: row 10 weight 127", 2.0f, 10.5f, 12.0f, 10.5f, 5, 10, 255 * 127 / 256},
        {"vertical at 4.25: column 5 weight 64", 4.25f, 1.0f, 4.25f, 9.0f, 5, 6, 255 * 64 / 256},
        {"vertical at 4.25: column 4 weight 191", 4.25f, 1.0f, 4.25f, 9.0f, 4, 6, 255 * 191 / 256},
        {"45 degrees is x-major and hits the diagonal", 1.0f, 1.0f, 9.0f, 9.0f, 6, 6, 255 * 255 / 256},
        {"a single point draws its step", 3.0f, 3.0f, 3.0f, 3.0f, 3, 3, 255 * 255 / 256},
    };
    for (const Case& c : cases) {
        // A fresh frame for each case keeps an earlier line from changing the checked pixel or the
        // border.
        Guarded frame(16, 14, 3);
        LineColour colour;
        colour.bgr = 0x0000FF;
        DrawAntiAliasedLine(frame.View(), 0, 0, c.x1, c.y1, c.x2, c.y2, colour);
        EXPECT_EQ(frame.Pixel(c.x, c.y)[0], c.expected) << c.name;
        EXPECT_TRUE(frame.GuardIntact()) << c.name;
    }
}

TEST(AntiAliasedLine, FramePositionIsTakenOffTheEndPoints)
{
    // Drawing at frame position (100, -50), with both end points shifted by the same amounts, must
    // give the same buffer byte for byte as drawing at (0, 0).
    Guarded placed(10, 10, 2), origin(10, 10, 2);
    LineColour colour;
    colour.rgb565 = 0xFFFF;
    DrawAntiAliasedLine(placed.View(), 100, -50, 101.5f, -48.25f, 108.0f, -43.0f, colour);
    DrawAntiAliasedLine(origin.View(), 0, 0, 1.5f, 1.75f, 8.0f, 7.0f, colour);
    EXPECT_EQ(placed.buffer, origin.buffer);
}

TEST(AntiAliasedLine, SixteenBitWeight255ReachesTheColourWithinOneStep)
{
    Guarded frame(8, 4, 2);
    LineColour colour;
    colour.rgb565 = 0xFFFF;
    DrawAntiAliasedLine(frame.View(), 0, 0, 0.0f, 1.0f, 7.0f, 1.0f, colour);
    uint16_t v;
    std::memcpy(&v, frame.Pixel(3, 1), 2);
    // Weight 255 may stop one step short of full white, so red only has to reach 30 of 31 and
    // green 62 of 63.
    EXPECT_EQ(v, Blend565Plain(0xFFFF, 0, 255));
    EXPECT_GE(v >> 11, 30u);
    EXPECT_GE((v >> 5) & 63, 62u);
}

// Lines from far outside to far outside, at every depth, never touch the border around the frame.
TEST(AntiAliasedLine, RandomLinesNeverWriteOutsideTheFrame)
{
    CPalette& global = GetGlobalPalette();
    // The 8-bit path blends through the global palette and its tables, so they are filled and
    // rebuilt before any line is drawn.
    global.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        global.SetEntry(i, i, (i * 5) & 255, 255 - i);
    RebuildGlobalPaletteTables();
    // A fixed seed makes the 3000 lines the same on every run, so a failing line can be replayed
    // from the printed end points.
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> coord(-40.0f, 60.0f);
    for (uint32_t bytes : {1u, 2u, 3u, 4u}) {
        Guarded frame(17, 11, bytes);
        LineColour colour;
        colour.index = 200;
        colour.rgb565 = 0xF81F;
        colour.bgr = 0x123456;
        for (int i = 0; i < 3000; ++i) {
            float x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
            // Every third line ends between 16.00 and 16.99 in x and 10.00 and 10.99 in y, inside
            // the last pixel of the 17 x 11 frame, so its step reaches past the right and bottom
            // edges.
            if (i % 3 == 0) {  // near the edges, where the tested path matters
                x2 = 16.0f + (rng() % 100) / 100.0f;
                y2 = 10.0f + (rng() % 100) / 100.0f;
            }
            DrawAntiAliasedLine(frame.View(), 0, 0, x1, y1, x2, y2, colour);
            ASSERT_TRUE(frame.GuardIntact()) << bytes << " bytes, line " << i << ": " << x1 << "," << y1 << " to "
                                             << x2 << "," << y2;
        }
        // At 4 bytes, the frame's own pixels must also stay zero.
        if (bytes == 4) {
            bool untouched = true;
            for (uint32_t y = 0; y < 11; ++y)
                for (uint32_t x = 0; x < 17 * 4; ++x)
                    untouched = untouched && frame.Pixel(0, y)[x] == 0;
            EXPECT_TRUE(untouched) << "32-bit frames draw nothing";
        }
    }
    // Freeing the palette and rebuilding the tables leaves no trace of this test's palette for
    // later tests.
    global.Free();
    RebuildGlobalPaletteTables();
}

TEST(AntiAliasedLine, EightBitBlendsThroughThePaletteAndTheMap)
{
    CPalette& global = GetGlobalPalette();
    global.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        global.SetEntry(i, i, i, i);  // a grey ramp: index i is grey level i
    RebuildGlobalPaletteTables();
    Guarded frame(8, 4, 1);
    LineColour colour;
    colour.index = 255;
    // A white line at y 1.5 across the 8 x 4 frame is drawn on the grey ramp.
    DrawAntiAliasedLine(frame.View(), 0, 0, 0.0f, 1.5f, 7.0f, 1.5f, colour);
    // The 8-bit routine draws whole pixels: y 1.5 becomes row 1 at weight 255 (grey 254 of white
    // over black) and row 2 at weight 0; the 15-to-8 map turns each blend back into an index.
    EXPECT_EQ(frame.Pixel(3, 1)[0], Get555ToIndexMap().table[PackRgb555(254, 254, 254)]);
    EXPECT_EQ(frame.Pixel(3, 2)[0], Get555ToIndexMap().table[PackRgb555(0, 0, 0)]);
    // On a grey ramp, the index chosen for grey 254 should lie close to 254.
    EXPECT_NEAR(static_cast<int>(frame.Pixel(3, 1)[0]), 254, 8);
    global.Free();
    RebuildGlobalPaletteTables();
}

} // namespace
