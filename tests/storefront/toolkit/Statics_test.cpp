// Progress bars and static texts: values, captions, sizing and tooltips.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJStaticText.h"

class StaticsTest : public ToolkitTest {};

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
        for (int x = 0; x < 86; ++x)
            if (frame.GetPixel(x, 14) == selection)
                last = x;
        EXPECT_EQ(last, r.lastFilled) << r.name;
    }
}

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
    EXPECT_EQ(label.GetWidth(), 8 * 6 + 2 * s + 2);
    EXPECT_EQ(label.GetHeight(), 2 * 15 + 6 + 2 * s + 2);
    // A single line never narrows the label.
    label.SetText(CRefString("x"));
    EXPECT_FALSE(label.IsMultiLine());
    EXPECT_EQ(label.GetWidth(), 8 * 6 + 2 * s + 2);
}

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
