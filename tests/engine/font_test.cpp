// Fonts: widths with spacing, the ".fnt" reader, its bad input, and the glyph operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "anim_support.h"
#include "engine/facade/EngineState.h"
#include "engine/text/Font.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "scene_support.h"

namespace {

// Each test gets its glyph table from a string parsed here under the source name "test" rather
// than from a file's contents, so expected widths can be worked out by hand from kWide.
class FontTest : public SceneTest {
protected:
    Font* fontOf(const char* text) {
        Font* f = e.loadFont("absent");
        f->parse(reinterpret_cast<const uint8_t*>(text), std::strlen(text), "test");
        return f;
    }
};

// Glyph widths: A 10, B 12, newline 0; spacing 2.
constexpr const char* kWide = "3 100 12 2\n65 A 0 0 10 8 0\n66 B 10 0 12 8 1\n10 n 0 0 0 0 0\n";

// Each glyph adds its width plus the spacing of 2, so "AB" is (10+2)+(12+2)=26. The newline's
// record adds 0+2, giving 28 for "A\nB". Code 0x100 lies past the table of 100 and adds only the
// spacing: 12+2=14. lineWidth from index 3 of "AB\nBA" measures "BA", 14+12=26. From index 0 it
// stops before the newline and adds nothing for it, also 26. A start at or past the end gives 0.
TEST_F(FontTest, WidthsAddTheSpacingAfterEveryGlyph) {
    Font* f = fontOf(kWide);
    const struct {
        const char* name;
        const char16_t* text;
        int start;  // -1: the whole text's width
        int expected;
    } cases[] = {
        {"empty", u"", -1, 0},
        {"two glyphs", u"AB", -1, 26},
        {"a newline counts its own record", u"A\nB", -1, 28},
        {"a code beyond the table is empty", u"A\x0100", -1, 14},
        {"line from index 3", u"AB\nBA", 3, 26},
        {"line stops at the newline", u"AB\nBA", 0, 26},
        {"line from the end", u"AB", 2, 0},
        {"line from beyond the end", u"AB", 9, 0},
    };
    for (const auto& c : cases) {
        // A negative start selects the whole-text measure; any other value measures one line from
        // that index.
        const int got = c.start < 0 ? f->textWidth(c.text) : f->lineWidth(c.text, c.start);
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // The engine's font calls read the same values as the Font's own methods.
    EXPECT_EQ(e.fontGetTextWidth(f, u"AB"), 26);
    EXPECT_EQ(e.fontGetLineHeight(f), 12);
    EXPECT_EQ(e.fontGetSpacing(f), 2);
    EXPECT_EQ(f->tableSize(), 100);
}

TEST_F(FontTest, GlyphOperationsReadAndWriteRecords) {
    Font* f = fontOf(kWide);
    // These values come from B's record in kWide: x 10, width 12, height 8, offset 1. The Alt
    // getters read the same width and height here.
    EXPECT_EQ(e.fontGetGlyphX(f, 'B'), 10);
    EXPECT_EQ(e.fontGetGlyphWidth(f, 'B'), 12);
    EXPECT_EQ(e.fontGetGlyphWidthAlt(f, 'B'), 12);
    EXPECT_EQ(e.fontGetGlyphHeightAlt(f, 'B'), 8);
    EXPECT_EQ(e.fontGetGlyphOffset(f, 'B'), 1);
    EXPECT_EQ(f->glyph('B')->character, 'B');
    // 'C' has no record in kWide, but code 67 lies inside the table of 100, so these setters fill
    // its record.
    e.fontSetGlyphX(f, 'C', 3);
    e.fontSetGlyphY(f, 'C', 4);
    e.fontSetGlyphWidth(f, 'C', 5);
    e.fontSetGlyphHeight(f, 'C', 6);
    e.fontSetGlyphOffset(f, 'C', 7);
    EXPECT_EQ(e.fontGetGlyphY(f, 'C'), 4);
    EXPECT_EQ(e.fontGetGlyphHeight(f, 'C'), 6);
    // With spacing -1, "C" measures its width 5 plus -1, which is 4.
    e.fontSetSpacing(f, -1);
    EXPECT_EQ(e.fontGetTextWidth(f, u"C"), 4);
    // Outside the table nothing is written and everything reads 0.
    e.fontSetGlyphWidth(f, 5000, 9);
    e.fontSetGlyphWidth(f, -1, 9);
    EXPECT_EQ(e.fontGetGlyphWidth(f, 5000), 0);
    e.fontSetFlag(f, 1);
    EXPECT_EQ(e.fontGetFlag(f), 1);
}

TEST_F(FontTest, LoadsTheFileAndItsSheet) {
    // The font and its glyph sheet come from the test inputs. The sheet's width of 4 is checked
    // only after ensureLoaded has given it pixels.
    Font* f = e.loadFont("glyphs");
    EXPECT_STREQ(f->getName(), "glyphs");
    EXPECT_EQ(e.nodeGetType(f), kTypeFont);
    ASSERT_NE(e.fontGetImage(f), nullptr);
    Image* sheet = e.fontGetImage(f)->currentFrame();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->ensureLoaded());
    EXPECT_EQ(sheet->width(), 4);
    EXPECT_EQ(e.fontGetGlyphX(f, 'B'), 1);
    EXPECT_EQ(e.fontGetGlyphWidth(f, '_'), 1);
    EXPECT_EQ(e.fontGetTextWidth(f, u"AB"), 4);
    // The loaded font can be found by its name.
    EXPECT_EQ(e.findNode("glyphs"), f);
}

TEST_F(FontTest, BadGlyphLinesAreSkippedOrCut) {
    // Only the malformed folder stays mounted, so "glyphs" resolves to the damaged file.
    // DebugLines is created before the load so that it captures the parser's lines.
    e.state().files_.packs.unmountAll();
    e.state().files_.packs.mount(PELMO_TEST_INPUTS "/malformed");
    DebugLines debug;
    Font* f = e.loadFont("glyphs");
    EXPECT_TRUE(debug.contains("glyph code 200 outside the table of 100 skipped"));
    EXPECT_TRUE(debug.contains("glyph 65 cut to its 4x2 sheet"));
    // The glyph is cut to fit the 4x2 sheet: x 3 plus width 1 reaches 4, and y 1 plus height 1
    // reaches 2.
    EXPECT_EQ(e.fontGetGlyphX(f, 'A'), 3);
    EXPECT_EQ(e.fontGetGlyphY(f, 'A'), 1);
    EXPECT_EQ(e.fontGetGlyphWidth(f, 'A'), 1);
    EXPECT_EQ(e.fontGetGlyphHeight(f, 'A'), 1);
    EXPECT_EQ(e.fontGetGlyphWidth(f, 'B'), 1);
}

TEST_F(FontTest, HugeTablesAreCut) {
    DebugLines debug;
    // The table size 4000000000 does not fit an int. The parser cuts it to kMaxTableSize, and 'A'
    // (65) still lies inside the cut table.
    Font* f = fontOf("1 4000000000 2 0\n65 A 0 0 1 1 0\n");
    EXPECT_EQ(f->tableSize(), static_cast<int>(Font::kMaxTableSize));
    EXPECT_TRUE(debug.contains("cut to 65536"));
    EXPECT_EQ(e.fontGetGlyphWidth(f, 'A'), 1);
}

TEST_F(FontTest, AMissingFileGivesAnEmptyFontAndADebugLine) {
    DebugLines debug;
    // A missing file still gives a usable font, with an empty table whose widths all read 0.
    Font* f = e.loadFont("nowhere");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(debug.contains("Unable to locate font file"));
    EXPECT_EQ(f->tableSize(), 0);
    EXPECT_EQ(e.fontGetTextWidth(f, u"ABC"), 0);
    EXPECT_EQ(e.fontGetGlyphWidth(f, 'A'), 0);
    EXPECT_EQ(e.createFont(), nullptr);
}

TEST_F(FontTest, ASheetSetFromOutsideIsNotOwned) {
    Font* f = e.loadFont("glyphs");
    Sprite* s = e.createSprite();
    // The sprite is created outside the font. Releasing it clears the font's image to null and
    // leaves the font valid. Releasing the font then removes its name from the lookup.
    e.fontSetImage(f, s);
    EXPECT_EQ(e.fontGetImage(f), s);
    e.releaseSprite(s);
    EXPECT_EQ(e.fontGetImage(f), nullptr);
    e.releaseFont(f);
    EXPECT_EQ(e.findNode("glyphs"), nullptr);
}

}  // namespace
