// The blitters' tables rebuilt from the global palette.
#include <gtest/gtest.h>

#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

TEST(PaletteTables, RebuiltFromTheGlobalPalette)
{
    SetTestGlobalPalette();
    RebuildGlobalPaletteTables();
    CPalette& global = GetGlobalPalette();
    uint32_t r, g, b;
    global.GetEntry(77, r, g, b);
    EXPECT_EQ(g_EightTo16[77], PackRgb565(r, g, b));
    ASSERT_EQ(GetShadeTable1().kind, CPalette::kShade);
    ASSERT_EQ(GetShadeTable0().kind, CPalette::kShade);
    // Mixing a colour with itself finds that colour.
    for (uint32_t i = 0; i < 256; i += 17) {
        EXPECT_EQ(GetShadeTable0().table[i * 256 + i], i) << i;
        EXPECT_EQ(GetShadeTable1().table[i * 256 + i], i) << i;
    }
    // 0.2 x black + 0.8 x white and 0.4 x black + 0.6 x white land on the nearest greys.
    EXPECT_EQ(GetShadeTable1().table[0 * 256 + 255], global.FindNearest(204, 204, 204, 0, 256));
    EXPECT_EQ(GetShadeTable0().table[0 * 256 + 255], global.FindNearest(153, 153, 153, 0, 256));
    ASSERT_EQ(Get555ToIndexMap().kind, CPalette::kMap555);
    EXPECT_EQ(Get555ToIndexMap().table[PackRgb555(100, 155, 50)], global.FindNearest(104, 152, 48, 0, 256));

    ClearGlobalPalettes();
    RebuildGlobalPaletteTables();
    EXPECT_EQ(GetShadeTable1().table, nullptr);
    EXPECT_EQ(g_EightTo16[77], 0u);
}

} // namespace
