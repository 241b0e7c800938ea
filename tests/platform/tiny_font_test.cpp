// The built-in bitmap font: widths, the stand-in glyph, pixels where its rows say, and clipping.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/TinyFont.h"

namespace tinyfont = platform::tinyfont;

TEST(TinyFont, WidthsAndGlyphPixels) {
    EXPECT_EQ(tinyfont::textWidth(""), 0);
    EXPECT_EQ(tinyfont::textWidth("I"), 5);
    EXPECT_EQ(tinyfont::textWidth("50%"), 17);
    // Outside printable ASCII the question mark stands in.
    EXPECT_EQ(tinyfont::glyph(200), tinyfont::glyph('?'));
    uint32_t px[7 * 7] = {};
    tinyfont::drawText(px, 7, 7, 1, 0, "I", 9u);  // 'I': top row .###.
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], 9u);
    EXPECT_EQ(px[4], 9u);
    EXPECT_EQ(px[5], 0u);
    tinyfont::drawText(px, 7, 7, -100, -100, "clipped", 9u);  // nothing outside the buffer
}

TEST(TinyFont, ScaledGlyphsGrowByTheFactor) {
    uint32_t px[14 * 14] = {};
    tinyfont::drawText(px, 14, 14, 0, 0, "I", 9u, 2);  // 'I' at twice its size: top row ..######..
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], 9u);
    EXPECT_EQ(px[14 + 7], 9u);  // the second pixel row repeats the first
    EXPECT_EQ(px[8], 0u);
}
