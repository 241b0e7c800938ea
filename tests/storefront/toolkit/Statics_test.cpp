// Progress bars and static texts: values, captions, sizing and tooltips.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJStaticText.h"

// Each test makes its own screen; the fixture adds nothing.
class StaticsTest : public ToolkitTest {};

// The fraction is (value - minimum) / (maximum - minimum) and is not clamped, so 5 in 10 to 20
// gives -0.5. %d rounds 49.6 to 50, and %g keeps 1.5.
TEST_F(StaticsTest, ProgressValuesAndCaptions)
{
    struct Case {
        const char* name;
        float minimum, maximum, value;
        const char* caption;
        float fraction;
        const char* text;  // null: no caption template
    };
    const Case cases[] = {
        {"two integer placeholders", 0, 200, 49.6f, "%d of %d", 0.248f, "50 of 200"},
        {"float placeholders", 0, 4, 1.5f, "%g/%g", 0.375f, "1.5/4"},
        {"below the minimum", 10, 20, 5, "", -0.5f, nullptr},
        {"an empty range is full at its value", 7, 7, 7, "", 1.0f, nullptr},
        {"an empty range is empty below it", 7, 7, 6, "", 0.0f, nullptr},
    };
    MakeScreen();
    for (const Case& c : cases) {
        CJProgressBar bar(screen.get(), 100);
        bar.SetCaptionTemplate(CRefString(c.caption));
        bar.SetRange(c.minimum, c.maximum);
        bar.SetValue(c.value);
        EXPECT_NEAR(bar.GetFraction(), c.fraction, 1e-6) << c.name;
        if (c.text) {
            EXPECT_STREQ(bar.GetText(), c.text) << c.name;
        }
    }
}

// GetFraction is not clamped, but the drawn fill is. Below the minimum nothing is filled, and
// above the maximum the fill stops at x 82, just inside the bevel.
TEST_F(StaticsTest, ProgressBarFillsWithinItsBar)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    CJProgressBar bar(screen.get(), 100);
    // 12 x 6 + 4 x 3 + 2 wide, 15 + 14 high.
    EXPECT_EQ(bar.GetWidth(), 86);
    EXPECT_EQ(bar.GetHeight(), 29);
    const struct {
        const char* name;
        float value;
        int lastFilled;  // -1: none; the bevel's three right rings cover x 83 to 85
    } rows[] = {{"below the minimum", -50, -1}, {"half way", 50, 42}, {"above the maximum", 500, 82}};
    for (const auto& r : rows) {
        CFrame frame;
        frame.Create(86, 29, 16);
        bar.SetValue(r.value);
        bar.Draw(frame);
        const uint32_t selection = CColour(101, 91, 85, 255).Value565();
        int last = -1;
        // Row 14 is the middle of the 29-pixel bar, clear of the bevel's top and bottom rings.
        for (int x = 0; x < 86; ++x)
            if (frame.GetPixel(x, 14) == selection)
                last = x;
        EXPECT_EQ(last, r.lastFilled) << r.name;
    }
}

// A 20 by 20 rect is too small for "Short", so the label is cut off. Hovering shows the whole text
// as a tooltip, and the +1 on the tooltip rect lines its text up with the label's own text origin.
TEST_F(StaticsTest, AOneLineLabelShowsItsCutOffTextOverItself)
{
    MakeScreen();
    auto* label = new CJStaticText(screen.get(), "Short");
    label->SetRect(Rect{20, 30, 40, 50});
    screen->AddChild(label, 0, nullptr, 0, 0, kPlaceNoGrow);
    EXPECT_TRUE(label->IsCutOff());
    MoveMouse(25, 35);
    Tick();
    EXPECT_STREQ(screen->GetTooltipText().c_str(), "Short");
    Rect r;
    ASSERT_TRUE(screen->GetTooltipRect(r));
    const int32_t s = label->GetControlSpacing();
    EXPECT_EQ(r.x1 + 1, 20 + s);
    EXPECT_EQ(r.y1 + 1, 30 + s + 1);
}

TEST_F(StaticsTest, ALabelGainingALineFeedBecomesMultiLine)
{
    MakeScreen();
    CJStaticText label(screen.get(), "One");
    EXPECT_FALSE(label.IsMultiLine());
    const int32_t s = label.GetControlSpacing();
    label.SetText(CRefString("Line one\nTwo"));
    EXPECT_TRUE(label.IsMultiLine());
    // The longest line, "Line one", is 8 characters of 6 pixels; the height is two 15-pixel lines
    // with 6 between them.
    EXPECT_EQ(label.GetWidth(), 8 * 6 + 2 * s + 2);
    EXPECT_EQ(label.GetHeight(), 2 * 15 + 6 + 2 * s + 2);
    // A single line never narrows the label.
    label.SetText(CRefString("x"));
    EXPECT_FALSE(label.IsMultiLine());
    EXPECT_EQ(label.GetWidth(), 8 * 6 + 2 * s + 2);
}

// With pitch 21, the height check gives 3 * 15 + 2 * 6 + 2 * 6 + 2 = 71. With pitch 24 the
// overhang of 6 plus half the spacing, 3, adds 9 to each line gap: 15 + 9 = 24.
TEST_F(StaticsTest, TheLinesOfALabelNeverOverlap)
{
    // The line height is 15 and the spacing 6; glyphs that hang further below the line push the
    // next line down by their overhang plus half the spacing.
    struct Case {
        const char* name;
        int32_t glyphHeight;
        int32_t pitch;
    };
    const Case cases[] = {
        {"glyphs within the line", 0, 21},
        {"glyphs 2 below the line: the spacing covers them", 17, 21},
        {"glyphs 6 below the line", 21, 24},
    };
    for (const Case& c : cases) {
        // glyphHeight sets the test font's ink height, so values past 15 hang below the line.
        font.glyphHeight = c.glyphHeight;
        SetDisplayBitDepth(16);
        MakeScreen();
        auto* label = new CJStaticText(screen.get(), "");
        label->SetText(CRefString("ab\ncd\nef"));
        label->MoveTo(10, 10);
        screen->AddChild(label, 0, nullptr, 0, 0, kPlaceNoGrow);
        const int32_t s = label->GetControlSpacing();
        ASSERT_EQ(s, 6);
        screen->DrawScreen();
        // The ink bands down the first character's column: one per line, apart from each other.
        const uint32_t ink = CColour(255, 255, 255, 255).Value565();
        std::vector<int32_t> tops;
        std::vector<int32_t> bottoms;
        for (int32_t y = 10; y < 240; ++y) {
            // The column 10 + s + 1 is the first character's left edge: the label's x, its spacing
            // and the 1-pixel border.
            const bool lit = surface->GetPixel(10 + s + 1, y) == ink;
            const bool above = y > 10 && surface->GetPixel(10 + s + 1, y - 1) == ink;
            // A lit pixel under an unlit one opens an ink band, and an unlit pixel under a lit one
            // closes it.
            if (lit && !above)
                tops.push_back(y);
            if (!lit && above)
                bottoms.push_back(y);
        }
        ASSERT_EQ(tops.size(), 3u) << c.name;
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(tops[static_cast<size_t>(k)], 10 + s + 1 + k * c.pitch) << c.name << ", line " << k;
        // The label holds its last line whole.
        ASSERT_EQ(bottoms.size(), 3u) << c.name;
        EXPECT_LE(bottoms.back(), label->GetScreenRect().y2) << c.name;
        EXPECT_EQ(label->GetHeight(), 3 * 15 + 2 * (c.pitch - 15) + 2 * s + 2) << c.name;
        screen.reset();
    }
}

// The label reports itself as the default button only once it has a next sibling, and here that
// sibling is focusable.
TEST_F(StaticsTest, ALabelIsTheDefaultButtonWhenItsNextSiblingSaysNo)
{
    MakeScreen();
    auto* label = new CJStaticText(screen.get(), "Name");
    screen->AddChild(label, 0, nullptr, 0, 0, kPlaceNoGrow);
    EXPECT_FALSE(label->IsDefaultButton()) << "no next sibling";
    auto* field = AddRecorder(screen.get(), "field", Rect{0, 0, 5, 5});
    field->SetFocusable(true);
    EXPECT_TRUE(label->IsDefaultButton());
}
