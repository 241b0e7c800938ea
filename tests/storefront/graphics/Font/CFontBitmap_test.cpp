// Bitmap fonts: glyphs of the code run come from the glyph sheet named after the font's file, every
// other code from the TrueType face; glyph files build their compiled twin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Font/CFontBitmap.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/LibraryItemCursors.h"
#include "storefront/object/CItemTreeSource.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// Frame i of the sheet serves code 32 + i.
constexpr uint32_t kSheetFrames = 40;  // codes 32 to 71

// Widths cycle through 2 to 6, so a glyph's width shows which frame it came from. For example, 'A'
// is code 65, which is frame 33, and its width is 33 % 5 + 2 = 5.
uint32_t SheetWidthOf(uint32_t i) { return i % 5 + 2; }

// Writes Cache/<folder>/<name>.Sequence with frame i of width i % 5 + 2 and height 7.
void WriteGlyphFile(const char* folder, const char* name)
{
    // Every frame of the sheet is a fully opaque white block, 7 pixels high.
    auto* sheet = new CFontBitmapData;
    sheet->ResetToDefaults();
    sheet->SetLoadFlags(0);
    for (uint32_t i = 0; i < kSheetFrames; ++i) {
        auto* glyph = new CFrame;
        glyph->Create(SheetWidthOf(i), 7, 32);
        for (uint32_t p = 0; p < SheetWidthOf(i) * 7; ++p) {
            uint8_t* px = glyph->GetPixels() + p * 4;
            px[0] = px[1] = px[2] = 255;
            px[3] = 255;
        }
        sheet->AddFrame(glyph, false, false);
    }
    // A height of 6 lets the tests tell the font's reported height apart from the 7-pixel glyph
    // height.
    sheet->SetHeightWithoutDescenders(6);
    CFontBitmap builder;
    builder.SetGlyphSheet(sheet);
    ASSERT_TRUE(builder.SaveCompiledGlyphs(folder, name, false, 65, true));
}

class FontBitmap : public ::testing::Test {
protected:
    // Fonts are first checked and scanned. Then two font descriptions at 12 points, Pixel and
    // Plain, are written into BmpFonts. Only Pixel gets a glyph file.
    void SetUp() override
    {
        if (!InstallDefaultFont())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ScanFontFiles();
        std::filesystem::create_directories("BmpFonts");
        for (const char* name : {"Pixel", "Plain"}) {
            std::ofstream out(std::string("BmpFonts/") + name + ".font.txt", std::ios::binary | std::ios::trunc);
            out << "CFontBitmap\r\n{\r\n\tPoint Size=12\r\n}\r\n";
        }
        WriteGlyphFile("BmpFonts", "Pixel");
    }
    // Every test runs with the display depth set to 16 bits.
    DisplayDepth depth{16};
};

}  // namespace

TEST_F(FontBitmap, RunCodesComeFromTheSheetOthersFromTheFace)
{
    // A plain 12-point font supplies the glyphs the TrueType face is expected to produce, for
    // comparison.
    CFont reference;
    reference.ResetToDefaults();
    reference.SetPointSize(12.0f);
    CFontLibrary library;
    library.SetLocation(nullptr, "BmpFonts", 0);
    CFont* font = library.GetFontByName("Pixel");
    ASSERT_NE(font, nullptr);
    ASSERT_STREQ(font->GetClassInfo()->GetName(), "CFontBitmap");
    struct Case {
        const char* name;
        uint32_t code;
        bool fromSheet;
    } cases[] = {
        {"'A' is sheet frame 33", 'A', true},
        {"first code", 32, true},
        {"last code the sheet holds", 71, true},
        {"code of the run past the sheet's frames", 'x', false},
        {"code above the last", 200, false},
        {"code below the first", 31, false},
    };
    for (const Case& c : cases) {
        CFrame* glyph = font->GetGlyph(c.code);
        if (c.fromSheet) {
            ASSERT_NE(glyph, nullptr) << c.name;
            // The glyph's width must match the sheet frame at code - 32, which proves it came from
            // the sheet.
            EXPECT_EQ(glyph->GetWidth(), SheetWidthOf(c.code - 32)) << c.name;
            EXPECT_EQ(glyph->GetHeight(), 7u) << c.name;
        } else {
            CFrame* expected = reference.GetGlyph(c.code);
            // The face and the font must agree on whether a glyph exists at all before their sizes
            // are compared.
            ASSERT_EQ(glyph == nullptr, expected == nullptr) << c.name;
            if (glyph != nullptr) {
                EXPECT_EQ(glyph->GetWidth(), expected->GetWidth()) << c.name;
                EXPECT_EQ(glyph->GetHeight(), expected->GetHeight()) << c.name;
            }
        }
    }
    EXPECT_EQ(font->GetHeight(), 6u) << "the sheet's height without descenders";
    EXPECT_TRUE(std::filesystem::exists("Cache/BmpFonts/Pixel.seq16")) << "the glyph file built its compiled twin";
    // After ReleaseGlyphs, the height and the sheet glyph of 'A' are still there.
    font->ReleaseGlyphs();
    EXPECT_EQ(font->GetHeight(), 6u);
    EXPECT_EQ(font->GetGlyph('A')->GetWidth(), SheetWidthOf(33)) << "releasing keeps the sheet";

    // A second font object reads the compiled twin.
    library.Unload(static_cast<uint32_t>(library.FindIndexByName(CRefString("Pixel"), -1)));
    // The glyph file is deleted after unloading, so the reloaded font can only get its glyphs from
    // the compiled Pixel.seq16.
    std::filesystem::remove("Cache/BmpFonts/Pixel.Sequence");
    CFont* again = library.GetFontByName("Pixel");
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetGlyph('A'), nullptr);
    EXPECT_EQ(again->GetGlyph('A')->GetWidth(), SheetWidthOf(33));
    EXPECT_EQ(again->GetHeight(), 6u);
}

TEST_F(FontBitmap, AFontWithoutGlyphFilesUsesTheFaceForEveryCode)
{
    CFont reference;
    reference.ResetToDefaults();
    reference.SetPointSize(12.0f);
    CFontLibrary library;
    library.SetLocation(nullptr, "BmpFonts", 0);
    CFont* font = library.GetFontByName("Plain");
    ASSERT_NE(font, nullptr);
    // Plain has no glyph file, so each code's width matches the face's glyph.
    for (uint32_t code : {32u, 65u, 125u}) {
        CFrame* glyph = font->GetGlyph(code);
        ASSERT_NE(glyph, nullptr) << code;
        EXPECT_EQ(glyph->GetWidth(), reference.GetGlyph(code)->GetWidth()) << code;
    }
    CFontBitmap loose;
    loose.ResetToDefaults();
    // LoadCompiledGlyphs answers false for a name that has no compiled file.
    EXPECT_NE(loose.GetGlyph('A'), nullptr) << "a font no library holds has no sheet";
    EXPECT_FALSE(loose.LoadCompiledGlyphs("BmpFonts", "Missing"));
}

TEST_F(FontBitmap, PreviewHandleDrawsTheGlyphOfA)
{
    CFontLibrary library;
    library.SetLocation(nullptr, "BmpFonts", 0);
    CNamedListSource source(&library);
    const int32_t pixel = library.FindIndexByName(CRefString("Pixel"), -1);
    ASSERT_GE(pixel, 0);
    CFontItemCursor handle(&source, static_cast<uint32_t>(pixel));
    ASSERT_NE(handle.GetFont(), nullptr);
    Rect bounds;
    handle.GetBounds(bounds);
    // The preview's bounds are the size of the sheet frame for 'A', which is 5 by 7.
    EXPECT_EQ(bounds.x2 - bounds.x1, static_cast<int32_t>(SheetWidthOf(33)));
    EXPECT_EQ(bounds.y2 - bounds.y1, 7);
    CFrame target;
    target.Create(16, 16, 16);
    EXPECT_TRUE(handle.Draw(target, 4, 4));
    // The glyph is opaque white, so drawing at (4, 4) leaves a nonzero pixel at the top-left
    // corner of the bounds.
    EXPECT_NE(target.GetPixel(4 + bounds.x1, 4 + bounds.y1), 0u);
}
