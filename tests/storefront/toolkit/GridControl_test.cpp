// The grid control: selection by keys and clicks, row counts that shrink, scroll bar and lines.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJGridControl.h"
#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJScrollBar.h"

namespace {

// Counts the notifications its children send.
class NotifyCounter : public CJWindow {
public:
    // Notification codes are stored in the order they arrive.
    explicit NotifyCounter(CJWindow* source) : CJWindow(source, "counter") {}
    void OnChildNotify(CJWindow*, int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

// Fills every cell white, as a grid that draws its rows over the selection does.
class WhiteCellGrid : public CJGridControl {
public:
    using CJGridControl::CJGridControl;
    // The row index and column are ignored, and the whole cell is painted white.
    void DrawCell(int32_t, uint32_t, CFrameInterface& target, const Rect& cell) override
    {
        CColour white(255, 255, 255, 255);
        target.FillRect(cell, white);
    }
};

}  // namespace

class GridControlTest : public ToolkitTest {
public:
    // The grid sits 20 pixels below the parent's top at 20,30, so its screen origin is (20, 50).
    // Its columns are A, 0..39, and B, 40..99.
    CJGridControl* MakeGrid(NotifyCounter*& parent)
    {
        parent = new NotifyCounter(screen.get());
        parent->SetRect(Rect{20, 30, 220, 200});
        screen->AddChild(parent, 0, nullptr, 0, 0, kPlaceNoGrow);
        auto* header = new CJHeader(parent);
        header->AddColumn(40, nullptr, 0, 1, 0, CRefString("A"));
        header->AddColumn(60, nullptr, 0, 1, 0, CRefString("B"));
        parent->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
        auto* grid = new CJGridControl(parent, header);
        grid->SetRect(Rect{0, 20, 150, 90});  // 70 pixels: five rows of 14
        parent->AddChild(grid, 0, nullptr, 0, 0, kPlaceNoGrow);
        grid->SetRowCount(10);
        return grid;
    }
};

TEST_F(GridControlTest, KeysStopAtTheEnds)
{
    MakeScreen();
    NotifyCounter* parent;
    CJGridControl* grid = MakeGrid(parent);
    EXPECT_EQ(grid->GetRowHeight(), 14);
    struct Case {
        const char* name;
        int32_t from;
        uint32_t key;
        int32_t to;
    };
    // Moving past either end stops there. With no row selected, Up selects row 0.
    const Case cases[] = {
        {"up with none selects the first", -1, kKeyUp, 0}, {"up on row 0", 0, kKeyUp, 0},
        {"down on the last row", 9, kKeyDown, 9},          {"down", 4, kKeyDown, 5},
        {"end", 2, kKeyEnd, 9},                             {"home", 7, kKeyHome, 0},
    };
    for (const Case& c : cases) {
        grid->SelectRow(c.from, true);
        EXPECT_TRUE(grid->OnKeyDown(c.key)) << c.name;
        EXPECT_EQ(grid->GetSelectedRow(), c.to) << c.name;
    }
}

TEST_F(GridControlTest, ShrinkingRowsSelectsTheNewLastRowQuietly)
{
    MakeScreen();
    NotifyCounter* parent;
    CJGridControl* grid = MakeGrid(parent);
    grid->SelectRow(8, false);
    // Selecting with false as the second argument sends exactly one notification.
    ASSERT_EQ(parent->codes.size(), 1u);
    // Row 8 no longer exists, so the selection moves to the new last row, 3, without a
    // notification. Four rows of 14 take 56 pixels, which fits in 70.
    grid->SetRowCount(4);
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    EXPECT_EQ(parent->codes.size(), 1u) << "no notification";
    EXPECT_EQ(grid->GetScrollBar(), nullptr) << "four rows fit";
}

TEST_F(GridControlTest, ClicksSelectRowsAndBelowTheLastSelectsIt)
{
    MakeScreen();
    NotifyCounter* parent;
    CJGridControl* grid = MakeGrid(parent);
    // Ten rows of 14 need 140 pixels, more than the 70 available.
    ASSERT_NE(grid->GetScrollBar(), nullptr) << "ten rows do not fit in five";
    grid->SetRowCount(3);
    auto click = [&](int32_t y) {
        MoveMouse(30, y);
        Tick();
        PressButton(0);
        Tick();
        ReleaseButton(0);
        Tick();
    };
    // y 66 is 16 pixels below the grid's top, inside row 1 (14..27). x 30 is 10 pixels into column
    // A.
    click(50 + 14 + 2);
    EXPECT_EQ(grid->GetSelectedRow(), 1);
    // y 115 is 65 pixels down, below the 42 pixels of three rows, and selects the last row.
    click(50 + 65);
    EXPECT_EQ(grid->GetSelectedRow(), 2) << "below the last row";
}

TEST_F(GridControlTest, LinesUnderEveryRowAndAtEveryColumnEdge)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    NotifyCounter* parent;
    CJGridControl* grid = MakeGrid(parent);
    grid->SetRowCount(3);
    // The last column fills the header's total width: the grid's width + 1.
    EXPECT_EQ(grid->GetContentAreaWidth(), 150);
    screen->DrawScreen();
    const uint32_t line = CColour(175, 146, 54, 255).Value565();
    // The grid's screen origin is (20, 50).
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_EQ(surface->GetPixel(20 + 10, 50 + row * 14 + 13), line) << "row " << row;
    // x 39 is column A's last pixel, and y 60 is 10 pixels below the three rows.
    EXPECT_EQ(surface->GetPixel(20 + 39, 50 + 60), line) << "column A's edge below the rows";
    // x 69 lies inside column B (40..99), where no vertical line runs.
    EXPECT_EQ(surface->GetPixel(20 + 69, 50 + 60), 0u) << "no line inside a column";
}

TEST_F(GridControlTest, TheColumnsFillTheWidthTheScrollBarLeaves)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    auto* header = new CJHeader(screen.get());
    header->AddColumn(40, nullptr, 0, 1, 0, CRefString("A"));
    header->AddColumn(60, nullptr, 0, 1, 0, CRefString("B"));
    screen->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
    auto* grid = new WhiteCellGrid(screen.get(), header);
    grid->SetRect(Rect{0, 20, 150, 90});  // five rows of 14
    screen->AddChild(grid, 0, nullptr, 0, 0, kPlaceNoGrow);
    const int32_t bar = GetScrollBarThickness();
    // In order: the last column ends one pixel past the content width, with or without the bar.
    struct Step {
        const char* name;
        int32_t rows;
        bool hasBar;
        int32_t columnsEnd;
    };
    // The steps run in order, so the bar is added, removed, added and removed again on the same
    // grid.
    const Step steps[] = {
        {"ten rows need a bar", 10, true, 150 - bar + 1},
        {"three rows fit: the bar goes", 3, false, 151},
        {"ten rows again", 10, true, 150 - bar + 1},
        {"one row", 1, false, 151},
    };
    const uint32_t white = CColour(255, 255, 255, 255).Value565();
    for (const Step& step : steps) {
        grid->SetRowCount(step.rows);
        EXPECT_EQ(grid->GetScrollBar() != nullptr, step.hasBar) << step.name;
        EXPECT_EQ(grid->GetContentAreaWidth() + 1, step.columnsEnd) << step.name;
        EXPECT_EQ(header->GetColumnStart(1) + header->GetColumnWidth(1), step.columnsEnd) << step.name;
        grid->SelectRow(0, true);
        screen->DrawScreen();
        // The selected row's cells cover the strip a bar left: no selection colour shows there.
        if (!step.hasBar)
            EXPECT_EQ(surface->GetPixel(150 - bar / 2, 20 + 5), white) << step.name;
    }
}
