// Scroll-bar thumb maths, empty ranges, stepping with auto-repeat, and the bars of a scrolled window.
#include "ToolkitFixture.h"

#include <cmath>

#include "storefront/toolkit/controls/CJScrollBar.h"

// Each test makes its own screen and bars; the fixture only supplies the helpers.
class ScrollBarTest : public ToolkitTest {};

// Each row comes from the 100-pixel trough with a 15-pixel arrow at each end. Pixels per unit is
// the free trough over the range, (100 - 50) / 100 = 0.5. The thumb starts at 15 + (position -
// minimum) * 0.5, so half way gives 40 and the offset range 100 to 200 at 150 also gives 40.
TEST_F(ScrollBarTest, ThumbLengthAndPixelsPerUnit)
{
    struct Case {
        const char* name;
        int32_t length;  // bar length; the trough is 30 pixels shorter
        float minimum, maximum, position;
        int32_t thumbLength;
        float pixelsPerUnit;
        int32_t thumbStart;  // along the bar
    };
    const Case cases[] = {
        {"0 to 100 over 100 pixels", 130, 0, 100, 0, 50, 0.5f, 15},
        {"half way", 130, 0, 100, 50, 50, 0.5f, 40},
        {"never shorter than 4", 130, 0, 100000, 100000, 4, 0.00096f, 111},
        {"empty range", 130, 5, 5, 5, 100, 0.0f, 15},
        {"offset range", 130, 100, 200, 150, 50, 0.5f, 40},
    };
    MakeScreen();
    for (const Case& c : cases) {
        CJScrollBar bar(nullptr, 1);
        bar.SetSize(15, c.length);
        bar.SetRange(c.minimum, c.maximum);
        bar.SetPosition(c.position, true);
        EXPECT_EQ(bar.GetThumbRect().Height(), c.thumbLength) << c.name;
        EXPECT_NEAR(bar.GetPixelsPerUnit(), c.pixelsPerUnit, 1e-5) << c.name;
        // An empty range gives a free trough of 0 over a range of 0, which must come out as 0 and
        // not as a NaN.
        EXPECT_FALSE(std::isnan(bar.GetPixelsPerUnit())) << c.name;
        EXPECT_EQ(bar.GetThumbRect().y1, c.thumbStart) << c.name;
    }
}

// With range 0 to 0 the thumb fills the trough, so the press at y 50 grabs it, but dragging 40
// pixels must leave the position at 0.
TEST_F(ScrollBarTest, ADragOnABarWithNothingToScrollMovesNothing)
{
    MakeScreen();
    auto* bar = new CJScrollBar(screen.get(), 1);
    bar->SetRect(Rect{0, 0, 15, 100});
    screen->AddChild(bar, 0, nullptr, 0, 0, 1);
    bar->SetRange(0, 0);
    MoveMouse(7, 50);
    Tick();
    PressButton(0);
    Tick();
    ASSERT_EQ(bar->GetPressedPart(), CJScrollBar::kThumb);
    MoveMouse(7, 90);
    Tick();
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(bar->GetPressedPart(), CJScrollBar::kNone);
}

TEST_F(ScrollBarTest, DraggingTheThumbFollowsTheMouse)
{
    MakeScreen();
    auto* bar = new CJScrollBar(screen.get(), 1);
    bar->SetRect(Rect{0, 0, 15, 130});
    screen->AddChild(bar, 0, nullptr, 0, 0, 1);
    bar->SetRange(0, 100);
    MoveMouse(7, 20);
    Tick();
    PressButton(0);
    Tick();
    MoveMouse(7, 30);
    Tick();
    // Moving the mouse from y 20 to y 30 is 10 pixels, and at 0.5 pixels per unit that is 20
    // units.
    EXPECT_FLOAT_EQ(bar->GetPosition(), 20.0f) << "10 pixels at 0.5 pixels per unit";
}

TEST_F(ScrollBarTest, HoldingTheFirstArrowStepsDownToTheMinimum)
{
    MakeScreen();
    auto* bar = new CJScrollBar(screen.get(), 1);
    bar->SetRect(Rect{0, 0, 15, 130});
    screen->AddChild(bar, 0, nullptr, 0, 0, 1);
    bar->SetRange(0, 4);
    bar->SetPosition(4, true);
    // A y of 5 lies within the first 15-pixel arrow. The press steps once right away, from 4 to 3,
    // and then 60 ticks of 0.05 seconds repeat down to 0 and stop there while the arrow stays
    // pressed.
    MoveMouse(7, 5);
    Tick();
    PressButton(0);
    Tick();
    EXPECT_EQ(bar->GetPosition(), 3.0f);
    for (int i = 0; i < 60; ++i)
        Tick(0.05);
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    EXPECT_EQ(bar->GetPressedPart(), CJScrollBar::kFirstArrow);
}

// The 85-wide content plus the 15-pixel vertical bar exactly fill the 100-pixel width, so no
// horizontal bar appears. The bar's maximum is 300 - 80 = 220.
TEST_F(ScrollBarTest, AWindowGainsAndLosesBarsWithItsContent)
{
    MakeScreen();
    RecordingWindow* view = AddRecorder(screen.get(), "view", Rect{0, 0, 100, 80});
    view->SetScrolling(true);
    view->SetContentSize(85, 300);
    const WindowScroll* scroll = view->GetScrollRecord();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->vertical, nullptr);
    EXPECT_EQ(scroll->horizontal, nullptr) << "85 + the bar fits the width";
    EXPECT_EQ(scroll->vertical->GetRect(), (Rect{85, 0, 100, 80}));
    EXPECT_EQ(scroll->vertical->GetMaximum(), 220.0f);
    scroll->vertical->SetPosition(50, false);
    EXPECT_EQ(view->GetScrollY(), 50);
    // The bar lives in content coordinates, so scrolling by 50 moves it to y 50 to 130 to keep it
    // on screen.
    EXPECT_EQ(scroll->vertical->GetRect(), (Rect{85, 50, 100, 130})) << "stays at the visible edge";
    // Content of 50 by 40 fits the view, so the bar is removed and the scroll is reset to 0.
    view->SetContentSize(50, 40);
    scroll = view->GetScrollRecord();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->vertical, nullptr);
    EXPECT_EQ(view->GetScrollY(), 0);
}
