// Column header edges, widths and sorting by the mouse; the sequence window's looping.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJSequenceWindow.h"

class HeaderTest : public ToolkitTest {
public:
    // The columns span x 0..49, 50..109 and 110..149 relative to the header's left edge at screen
    // x 10.
    CJHeader* MakeHeader()
    {
        auto* header = new CJHeader(screen.get());
        header->SetRect(Rect{10, 20, 210, 36});
        screen->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
        header->AddColumn(50, nullptr, 0, 0, 0, CRefString("Name"));
        header->AddColumn(60, nullptr, 0, 1, 0, CRefString("Size"));
        header->AddColumn(40, nullptr, 0, 1, 0, CRefString("Date"));
        return header;
    }
};

TEST_F(HeaderTest, EdgesGrabWithinThreePixelsOfAColumnsLastPixel)
{
    MakeScreen();
    CJHeader* header = MakeHeader();
    header->SetColumnResizable(1, false);
    struct Case {
        int32_t x;
        int32_t edge;
    };
    // Column 0's last pixel is 49, column 2's is 149; column 1 does not resize.
    const Case cases[] = {{45, -1}, {46, 0}, {49, 0}, {52, 0}, {53, -1}, {109, -1}, {146, 2}, {152, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(header->HitTestColumnEdge(c.x), c.edge) << "x " << c.x;
}

TEST_F(HeaderTest, WidthsStayPositiveAndTheLastColumnFillsTheTotal)
{
    MakeScreen();
    CJHeader* header = MakeHeader();
    // -5 is raised to 1, so column 2 starts at 50 + 1 = 51.
    header->SetColumnWidth(1, -5);
    EXPECT_EQ(header->GetColumnWidth(1), 1);
    EXPECT_EQ(header->GetColumnStart(2), 51);
    // The last column takes what remains of the total less one pixel: 201 - 50 - 1 = 150. After
    // column 0 shrinks to 30 it becomes 201 - 30 - 1 = 170.
    header->SetTotalWidth(201);
    EXPECT_EQ(header->GetColumnWidth(2), 150);
    header->SetColumnWidth(0, 30);
    EXPECT_EQ(header->GetColumnWidth(2), 170) << "shrinking a column widens the last one";
    // A column index past the end gives 0.
    EXPECT_EQ(header->GetColumnWidth(9), 0);
}

TEST_F(HeaderTest, TitleClicksChooseAndFlipTheSortColumn)
{
    MakeScreen();
    CJHeader* header = MakeHeader();
    // The offsets are relative to the header's left edge at x 10, and y 25 is inside its 20..36
    // height.
    auto click = [&](int32_t downX, int32_t upX) {
        MoveMouse(10 + downX, 25);
        Tick();
        PressButton(0);
        Tick();
        MoveMouse(10 + upX, 25);
        Tick();
        ReleaseButton(0);
        Tick();
    };
    click(20, 20);
    EXPECT_EQ(header->GetSortColumn(), 0u);
    EXPECT_EQ(header->GetSortDirection(0), 1u) << "the sort column's title flips its direction";
    click(20, 20);
    EXPECT_EQ(header->GetSortDirection(0), 0u);
    header->SetSortDirection(1, 1);
    click(80, 80);
    EXPECT_EQ(header->GetSortColumn(), 1u);
    EXPECT_EQ(header->GetSortDirection(1), 1u) << "another title keeps its stored direction";
    // The press is in column 0 and the release at 130 is in column 2, so the sort stays unchanged.
    click(20, 130);
    EXPECT_EQ(header->GetSortColumn(), 1u) << "released outside the pressed title";
}

TEST_F(HeaderTest, DraggingAnEdgeResizesTheColumn)
{
    MakeScreen();
    CJHeader* header = MakeHeader();
    // The press lands on column 0's last pixel and the drag moves 20 pixels, so the width becomes
    // 50 + 20 = 70.
    MoveMouse(10 + 49, 25);
    Tick();
    PressButton(0);
    Tick();
    MoveMouse(10 + 69, 25);
    Tick();
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(header->GetColumnWidth(0), 70);
    EXPECT_EQ(header->GetSortColumn(), 0u);
    EXPECT_EQ(header->GetSortDirection(0), 0u) << "a resize is no click";
}

class SequenceWindowTest : public ToolkitTest {};

TEST_F(SequenceWindowTest, ALongPauseWrapsWithoutPassingTheLastFrame)
{
    MakeScreen();
    TestSequence sequence;
    sequence.frameCount = 3;
    sequence.framesPerSecond = 10.0f;
    // Three frames at ten a second, so each frame lasts 0.1 s.
    sequence.bounds = Rect{0, 0, 12, 8};
    CJSequenceWindow window(screen.get(), AsSequence(sequence), "seq");
    EXPECT_FALSE(window.IsEnabled());
    EXPECT_EQ(window.GetWidth(), 12);
    EXPECT_EQ(window.GetHeight(), 8);
    struct Case {
        float elapsed;
        int32_t frame;
    };
    // 0.3 s wraps to frame 0. The 1000 s pause adds 10000 frames, and 10000 mod 3 is 1. Another
    // 0.14 s reaches 2.4, which shows frame 2.
    const Case cases[] = {{0.1f, 1}, {0.1f, 2}, {0.1f, 0}, {1000.0f, 1}, {0.14f, 2}};
    for (const Case& c : cases) {
        window.Update(c.elapsed);
        EXPECT_EQ(window.GetFrameIndex(), c.frame) << "after " << c.elapsed;
        EXPECT_LT(window.GetFrameIndex(), 3);
    }
    // Half a frame short of the end: halves round to even, so the window shows the last frame and,
    // once it wraps, never a position that rounds below frame 0.
    const Case halves[] = {{0.25f, 2}, {0.01f, 0}};
    CJSequenceWindow half(screen.get(), AsSequence(sequence), "half");
    for (const Case& c : halves) {
        half.Update(c.elapsed);
        EXPECT_EQ(half.GetFrameIndex(), c.frame) << "position " << half.GetPosition();
    }
    TestSequence empty;
    empty.frameCount = 0;
    // With zero frames the window is expected to show frame -1 after any amount of time.
    window.SetSequence(AsSequence(empty));
    window.Update(5.0f);
    EXPECT_EQ(window.GetFrameIndex(), -1) << "an empty sequence shows nothing and does not hang";
}
