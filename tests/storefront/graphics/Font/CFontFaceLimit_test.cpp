// The largest glyph a face renders: a damaged face may ask for any size, so glyphs past 1,024
// pixels a side are refused, and one of exactly that side is still drawn.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Font/CFontFace.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

constexpr const char* kFontPath = "Resources/!default.ttf";
constexpr uint32_t kBar = '|';

// Rows of the bar's rendered bitmap at a size in 64ths of a point (72 dpi: points are pixels),
// rendered as the face renders it; 0 when FreeType cannot.
unsigned barRows(FT_Face face, FT_F26Dot6 size) {
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0) return 0;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, kBar), FT_LOAD_NO_BITMAP) != 0) return 0;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return 0;
    unsigned rows = 0;
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
        rows = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.rows;
    FT_Done_Glyph(glyph);
    return rows;
}

// The smallest size (64ths of a point) at which the bar is exactly `rows` tall, or 0 if none is.
FT_F26Dot6 sizeForRows(unsigned rows) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0;
    FT_F26Dot6 found = 0;
    if (FT_New_Face(library, kFontPath, 0, &face) == 0) {
        // The bar grows with the size: the first size at least that tall, then the sizes beside it.
        FT_F26Dot6 low = 64, high = 64 * 4096;
        while (low < high) {
            const FT_F26Dot6 mid = (low + high) / 2;
            if (barRows(face, mid) < rows) low = mid + 1;
            else high = mid;
        }
        for (FT_F26Dot6 size = low; size < low + 256 && found == 0; ++size)
            if (barRows(face, size) == rows) found = size;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return found;
}

TEST(CFontFaceLimit, AGlyphOfTheLargestSideIsDrawnAndOneLargerIsRefused) {
    if (!InstallDefaultFont()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const struct {
        unsigned rows;
        bool drawn;
    } cases[] = {{1023, true}, {1024, true}, {1025, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a glyph " << c.rows << " pixels tall");
        const FT_F26Dot6 size = sizeForRows(c.rows);
        ASSERT_NE(size, 0) << "no size draws the bar that tall";
        CFontFace face;
        ASSERT_TRUE(face.Open(kFontPath, static_cast<float>(size) / 64.0f));
        CFrame frame;
        EXPECT_EQ(face.RenderChar(frame, kBar, CColour(255, 255, 255, 255)), c.drawn);
        if (c.drawn) EXPECT_GE(frame.GetHeight(), c.rows);
    }
}

}  // namespace
