// Fonts over DejaVu Sans: glyph cache, measures, wrapping and the shared FreeType handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/graphics/Font/CFontFace.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// The fixture skips each test when DejaVu Sans is not installed, and runs each test at a display
// depth of 16 bits, putting the saved depth back in TearDown.
class CFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!InstallDefaultFont())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        m_savedDepth = GetDisplayBitDepth();
        SetDisplayBitDepth(16);
    }
    void TearDown() override { SetDisplayBitDepth(m_savedDepth); }

    uint32_t m_savedDepth = 0;
};

std::string s_fatal;
// This stands in for the fatal handler. It keeps only the message text, so a test can compare it
// after the failing call returns.
void RecordFatal(const char*, const char* text, int) { s_fatal = text; }

}  // namespace

// Tab and line feed have width 0, so they add nothing to string widths. MeasureTextWidth gives the
// widest line, here "AB" = a + b. GetTextBlockHeight adds the spacing between lines only, so two
// lines with spacing 3 are 2 * line + 3.
TEST_F(CFontTest, MeasuresAddUpAndControlCodesAreEmpty)
{
    CFont font;
    EXPECT_EQ(font.GetCharWidth('\t'), 0u);
    EXPECT_EQ(font.GetCharWidth('\n'), 0u);
    uint32_t a = font.GetCharWidth('A'), b = font.GetCharWidth('B');
    EXPECT_GT(a, 0u);
    EXPECT_EQ(font.GetStringWidth("AB"), a + b);
    EXPECT_EQ(font.GetStringWidth("A\tB"), a + b);
    EXPECT_EQ(font.MeasureTextWidth("A\nAB\nB"), a + b);
    EXPECT_GT(font.GetHeight(), 0u);
    int32_t line = font.GetLineHeight();
    EXPECT_EQ(font.GetTextBlockHeight("a\nb", 3), 2 * line + 3);
    CFrame* glyph = font.GetGlyph('A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->GetBitsPerPixel(), 16u);
    // The glyph is built at the display depth of 16 bits and kept run-length coded.
    EXPECT_NE(glyph->GetFormat() & PixelFormat::kRunLengthWide, 0u) << "glyphs are kept run-length coded";
}

// The space glyph spans its advance, wider than 1 pixel, and is as tall as 'x', so a blank takes
// up room in a line like any other glyph.
TEST_F(CFontTest, SpaceIsAsWideAsItsAdvanceAndAsHighAsTheLine)
{
    CFont font;
    CFrame* space = font.GetGlyph(' ');
    CFrame* x = font.GetGlyph('x');
    ASSERT_NE(space, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_GT(space->GetWidth(), 1u);
    EXPECT_EQ(space->GetHeight(), x->GetHeight());
}

TEST_F(CFontTest, WrapTable)
{
    CFont font;
    // w is the width of 'a'. The cutting case uses 3 * w + 1, so exactly three 'a' fit on each
    // line: "aaaaaaaa" becomes aaa / aaa / aa.
    int32_t w = static_cast<int32_t>(font.GetCharWidth('a'));
    // Wide enough for either word with its blanks, too narrow for both.
    int32_t hello = static_cast<int32_t>(std::max(font.GetStringWidth("hello   "), font.GetStringWidth("world  ")));
    struct Case {
        const char* name;
        const char* text;
        int32_t width;
        const char* expected;
    } cases[] = {
        {"two words", "hello world", hello + 1, "hello\nworld"},
        {"leading and trailing blanks", "hello   world  ", hello + 1, "hello\nworld"},
        {"long word is cut", "aaaaaaaa", 3 * w + 1, "aaa\naaa\naa"},
        {"line feed kept as a break", "ab\ncd", 100 * w, "ab\ncd"},
        {"wider than the line keeps every character", "aaa", 1, "a\na\na"},
        {"empty", "", 10, ""},
    };
    // WrapText returns the lines joined by '\n'. A width narrower than one character still puts
    // one character on each line, so no text is lost.
    for (const Case& c : cases)
        EXPECT_STREQ(font.WrapText(c.text, c.width).c_str(), c.expected) << c.name;
}

TEST_F(CFontTest, WideTextWrapsByCharacter)
{
    CFont font;
    int32_t w = static_cast<int32_t>(font.GetCharWidth('a'));
    const char16_t units[] = u"aa aa";
    CRefString wide(units, 5);
    CRefString line;
    // Room for four 'a' plus a pixel counts four units, "aa a", rather than stopping at the blank
    // after two as byte text would.
    EXPECT_EQ(font.CountFittingChars(wide, 0, 4 * w + 1, &line, true), 4u) << "blanks do not break UTF-16 text";
}

TEST_F(CFontTest, WrappedLayoutCountsLinesAndCaches)
{
    CFont font;
    // narrow fits "hello " or "world" but not "hello world". The text therefore wraps to hello /
    // world / hello: three lines with two gaps of spacing 2, which gives 3 * line + 4.
    int32_t narrow = static_cast<int32_t>(std::max(font.GetStringWidth("hello "), font.GetStringWidth("world"))) + 1;
    TextLayout layout;
    layout.width = narrow;
    layout.spacing = 2;
    CRefString text = "hello world\nhello";
    int32_t height = font.GetWrappedHeight(text, layout);
    EXPECT_EQ(height, 3 * font.GetLineHeight() + 2 * 2);
    // A second call with the same text and layout must give the same height.
    EXPECT_EQ(font.GetWrappedHeight(text, layout), height);
    EXPECT_LT(font.GetWrappedWidth(text, layout), narrow);
    layout.width = 1000;
    layout.leftMargin = 5;
    // At width 1000 the text is two lines with one gap. A changed layout gives a new height, so a
    // result kept for the old layout is not reused.
    EXPECT_EQ(font.GetWrappedHeight(text, layout), 2 * font.GetLineHeight() + 2);
    EXPECT_EQ(font.GetWrappedWidth(text, layout), static_cast<int32_t>(font.GetStringWidth("hello world")) + 5)
        << "each paragraph's first line starts at the first-line margin";
}

// The first line's room is width minus leftMargin: (hello + 20) - (hello + 19) = 1 pixel. Nothing
// fits, so that line is counted but left empty. The word goes on line two at nextLeftMargin 4, so
// both the widest and the last line measure 4 + hello.
TEST_F(CFontTest, ANarrowFirstLineStaysEmptyAndTheParagraphGoesOnBelow)
{
    CFont font;
    const int32_t hello = static_cast<int32_t>(font.GetStringWidth("hello"));
    const int32_t step = font.GetLineHeight() + 3;
    // The first line has one pixel: it holds nothing and is counted empty; the word goes on the next.
    TextLayout layout;
    layout.width = hello + 20;
    layout.spacing = 3;
    layout.leftMargin = hello + 19;
    layout.nextLeftMargin = 4;
    int32_t widest = 0, last = 0;
    EXPECT_EQ(font.LayoutParagraph("hello", layout, &widest, &last), 2);
    EXPECT_EQ(widest, 4 + hello);
    EXPECT_EQ(last, 4 + hello);

    CFrame frame;
    // The frame is three line steps tall and wide enough for the word at margin 4, so the ink
    // check can tell line one from line two.
    frame.Create(static_cast<uint32_t>(hello + 40), static_cast<uint32_t>(3 * step), 16);
    EXPECT_EQ(font.DrawWrappedParagraph(frame, 0, 0, "hello", layout), 2);
    // inked reports whether any pixel in rows y1 up to y2 - 1 is non-zero, across the full width.
    auto inked = [&](int32_t y1, int32_t y2) {
        for (int32_t y = y1; y < y2; ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(frame.GetWidth()); ++x)
                if (frame.GetPixel(x, y) != 0)
                    return true;
        return false;
    };
    EXPECT_FALSE(inked(0, step)) << "the empty first line draws nothing";
    EXPECT_TRUE(inked(step, 2 * step)) << "the word is drawn one line and its spacing lower";

    // A first line as wide as the later ones is forced: the word is cut to fit instead.
    layout.leftMargin = 0;
    layout.nextLeftMargin = 0;
    // Both margins are now 0 and the width is half the word, so no line can hold "hello". The word
    // is cut across at least two lines instead of the layout adding empty lines without end.
    layout.width = hello / 2;
    EXPECT_GE(font.LayoutParagraph("hello", layout, nullptr, nullptr), 2);
}

// With all caps on, 'a' and 'A' share one glyph. Asking for code 0x263A grows the glyph table to
// that code plus one entries. Scales are applied to the original 12 points, so 2.0 gives 24 and
// then 0.5 gives 6, not 12.
TEST_F(CFontTest, CapsCacheGrowthAndScale)
{
    CFont font;
    font.SetGenerateAllCaps(true);
    ASSERT_NE(font.GetGlyph('a'), nullptr);
    ASSERT_NE(font.GetGlyph('A'), nullptr);
    EXPECT_EQ(font.GetGlyph('a'), font.GetGlyph('A'));
    (void)font.GetGlyph(0x263A);
    EXPECT_EQ(font.GetGlyphCount(), 0x263Bu);
    CFrame* before = font.GetGlyph('B');
    font.SetScale(1.0f);
    EXPECT_EQ(font.GetGlyph('B'), before) << "an unchanged size keeps the glyphs";
    font.SetScale(2.0f);
    EXPECT_FLOAT_EQ(font.GetPointSizeValue(), 24.0f);
    font.SetScale(0.5f);
    EXPECT_FLOAT_EQ(font.GetPointSizeValue(), 6.0f) << "scales apply to the original size";
}

// Each CFont opens one face on its first glyph, and both faces share one FreeType library handle.
// When both fonts leave scope, the face count returns to 0 and the library handle is released.
TEST_F(CFontTest, FacesShareOneLibraryHandle)
{
    {
        CFont first, second;
        (void)first.GetGlyph('A');
        (void)second.GetGlyph('A');
        EXPECT_EQ(CFontFace::GetOpenFaceCount(), 2u);
        EXPECT_TRUE(CFontFace::HasLibrary());
    }
    EXPECT_EQ(CFontFace::GetOpenFaceCount(), 0u);
    EXPECT_FALSE(CFontFace::HasLibrary());
}

TEST_F(CFontTest, MissingFontFileIsFatalWithItsPath)
{
    // The hook takes the message instead of the default fatal path. It is reset before the checks
    // so that later tests get the default behaviour.
    SetGraphicsFatalHook(RecordFatal);
    CFontFace face;
    EXPECT_FALSE(face.Open("Resources/none.ttf", 12.0f));
    SetGraphicsFatalHook(nullptr);
    // The message carries the path and an error field. The face is not counted as open after the
    // failed Open.
    EXPECT_EQ(s_fatal, "Resources/none.ttf is not a font file or could not be opened\n  error = 0x0000\n");
    EXPECT_EQ(CFontFace::GetOpenFaceCount(), 0u);
}

TEST_F(CFontTest, DrawTextInksTheFrame)
{
    CFont font;
    CFrame target;
    target.Create(40, 20, 16);
    // "Hi" is drawn at (2, 2) into a 40 × 20 frame at 16 bits; more than 10 non-zero pixels means
    // glyphs reached the frame.
    font.DrawText(target, 2, 2, "Hi", 0, 0);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            inked += target.GetPixel(x, y) != 0;
    EXPECT_GT(inked, 10);
}
