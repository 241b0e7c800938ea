// The meter's glide and the rows its repaint gives each colour.
#include <gtest/gtest.h>

#include <vector>

#include "game/play/MeterBar.h"

namespace {

// Each call moves the level 4/100 = 0.04 toward the target, so 1.0 needs 0.5 / 0.04 = 12.5 steps:
// 12 land on 0.52 and the 13th would reach 0.48, so it stops exactly on 0.5.
TEST(MeterBarTest, GlideFromFullToHalfOnA100PixelBarTakes13Frames) {
    float level = 1.0f;
    int frames = 0;
    std::vector<float> seen;
    // The 100-frame cap ends a glide that never lands exactly on the target; the frame count then
    // fails instead of the test hanging.
    while (level != 0.5f && frames < 100) {
        level = glideLevel(level, 0.5f, 4.0f, 100.0f);
        seen.push_back(level);
        ++frames;
    }
    EXPECT_EQ(frames, 13);
    EXPECT_NEAR(seen[0], 0.96f, 1e-5f);
    EXPECT_NEAR(seen[1], 0.92f, 1e-5f);
    EXPECT_NEAR(seen[11], 0.52f, 1e-5f);
    EXPECT_FLOAT_EQ(seen[12], 0.5f);
}

TEST(MeterBarTest, GlideTable) {
    struct Case {
        const char* name;
        float level, target, height, expected;
    };
    const Case cases[] = {
        {"at the target", 0.3f, 0.3f, 100.0f, 0.3f},
        {"rising", 0.5f, 1.0f, 100.0f, 0.54f},
        {"rising past the target stops on it", 0.98f, 1.0f, 100.0f, 1.0f},
        {"falling past the target stops on it", 0.02f, 0.0f, 100.0f, 0.0f},
        {"a bar without height jumps", 1.0f, 0.25f, 0.0f, 0.25f},
    };
    for (const Case& c : cases) EXPECT_NEAR(glideLevel(c.level, c.target, 4.0f, c.height), c.expected, 1e-5f) << c.name;
}

TEST(MeterBarTest, RowsTakeTheirColours) {
    struct Case {
        const char* name;
        int bandTop, fillTop;
        const char* rows;  // per row: t transparent, b band, f fill
    };
    // Rows above bandTop stay transparent, rows from bandTop up to fillTop take the band, and rows
    // from fillTop to the bottom take the fill.
    const Case cases[] = {
        {"band over fill", 2, 4, "ttbbff"},
        {"level 0: no fill rows", 6, 6, "tttttt"},
        {"level 1: all fill", 0, 0, "ffffff"},
        {"no band", 3, 3, "tttfff"},
    };
    // The expected bytes show the order blue, green, red, alpha: 0.2 scales to 51, so the fill is
    // {255, 51, 51, 255}.
    const uint32_t band = meterPixel(1.0f, 1.0f, 0.0f);
    const uint32_t fill = meterPixel(0.2f, 0.2f, 1.0f);
    for (const Case& c : cases) {
        // This is a 2 x 6 buffer of 4-byte pixels, all set to 0x77 so that bytes the repaint
        // leaves alone can be told apart.
        std::vector<uint8_t> pixels(2 * 6 * 4, 0x77);
        paintMeterRows(pixels.data(), 2, 6, c.bandTop, c.fillTop, band, fill);
        for (int y = 0; y < 6; ++y) {
            // Each row is 2 * 4 = 8 bytes, so the added 4 checks the second pixel of the row.
            const uint8_t* p = &pixels[static_cast<size_t>(y) * 8 + 4];
            switch (c.rows[y]) {
            case 't':
                EXPECT_EQ(p[3], 0) << c.name << " row " << y;
                EXPECT_EQ(p[0], 0x77) << c.name << " row " << y << ": colour bytes stay";
                break;
            case 'b':
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 255, 255, 255})) << c.name << " row " << y;
                break;
            default:
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 51, 51, 255})) << c.name << " row " << y;
            }
        }
    }
}

}  // namespace
