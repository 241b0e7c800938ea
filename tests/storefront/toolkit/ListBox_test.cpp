// List boxes over a small tree source: rows and last-child masks, sorting, movement keys,
// type-ahead, the row under the mouse inside an offset frame and the scroll bar following the list.
#include "ToolkitFixture.h"

#include <functional>

#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJListBox.h"
#include "storefront/toolkit/controls/CJScrollBar.h"

namespace {

// Joins every row's text in row order with commas, so a whole list compares as one string;
// tab-separated fields stay inside each text.
std::string Texts(const CJListBox& list)
{
    std::string out;
    for (int32_t i = 0; i < list.GetRowCount(); ++i) {
        CRefString t;
        list.GetRowText(t, i);
        out += (out.empty() ? "" : ",") + std::string(t.c_str());
    }
    return out;
}

}  // namespace

class ListBoxTest : public ToolkitTest {};

TEST_F(ListBoxTest, TreeRowsCarryLastChildMasksAndSmallFoldersOpen)
{
    MakeScreen();
    TableTreeSource source({{-1, "Games", true}, {-1, "Tools", true}, {-1, "Misc", true}, {0, "Puzzle", true},
                        {0, "Action", true}, {0, "Cards", true}, {1, "Paint", true}, {6, "Brushes", true}});
    CJListBox list(screen.get(), &source, nullptr, 50, 0);
    // With nothing expanded only the three top-level rows show.
    EXPECT_EQ(Texts(list), "Games,Tools,Misc") << "a block of three opens nothing";
    // Tools has one child, which opens itself; so does Paint below it.
    list.Expand(1);
    EXPECT_EQ(Texts(list), "Games,Tools,Paint,Brushes,Misc");
    struct Case {
        int32_t row;
        uint32_t depth;
        uint32_t mask;
    };
    // Bit k of the mask is set when the row, or its ancestor at depth k, is the last of its
    // siblings. Paint is Tools' last child at depth 1, giving 2; Brushes adds its own depth 2 bit,
    // giving 2 + 4 = 6; Misc is the last top-level row, giving 1.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 2}, {3, 2, 6}, {4, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(list.GetRow(c.row).depth, c.depth) << "row " << c.row;
        EXPECT_EQ(list.GetRow(c.row).lastChildMask, c.mask) << "row " << c.row;
    }
    list.Expand(0);
    EXPECT_EQ(Texts(list), "Games,Puzzle,Action,Cards,Tools,Paint,Brushes,Misc");
    // Row 3 is now Cards, the last child of Games at depth 1, so only bit 1 is set.
    EXPECT_EQ(list.GetRow(3).lastChildMask, 2u);
    list.Collapse(0);
    // Collapsing Games removes its three children and leaves Tools' opened subtree as it was.
    EXPECT_EQ(Texts(list), "Games,Tools,Paint,Brushes,Misc");
}

TEST_F(ListBoxTest, SortingByTextAndByNumericColumn)
{
    MakeScreen();
    TableTreeSource source({{-1, "b\t10", true}, {-1, "  A\t9", true}, {-1, "c\t100", true}, {-1, "d\t12.5", true}});
    // No header here; the rows come out ordered by their text.
    CJListBox byText(screen.get(), &source, nullptr, 50, 1);
    EXPECT_EQ(Texts(byText), "  A\t9,b\t10,c\t100,d\t12.5");
    auto* header = new CJHeader(screen.get());
    header->AddColumn(40, nullptr, 0, 1, 0, CRefString("Name"));
    header->AddColumn(40, nullptr, 0, 0, 0, CRefString("Count"));
    // Built with no source, so its rows are only sorted when SetItemSource runs after the sort
    // column has been chosen.
    CJListBox byNumber(screen.get(), static_cast<CItemTreeSource*>(nullptr), nullptr, 50, 1);
    byNumber.SetHeader(header);
    // Sort column 1 (numeric): 9 before 10; twelve point five reads as 12.
    header->SetSortDirection(0, 1);
    EXPECT_EQ(header->GetSortColumn(), 0u);
    // Column 1 becomes the sort column by a click on its title.
    screen->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
    // The columns are 40 pixels wide, so x 60 is meant to land on the second title; the assert
    // below confirms the click took.
    MoveMouse(60, 5);
    Tick();
    PressButton(0);
    Tick();
    ReleaseButton(0);
    Tick();
    ASSERT_EQ(header->GetSortColumn(), 1u);
    byNumber.SetItemSource(&source, nullptr, false);
    // Compared as numbers the order is 9, 10, 12.5, 100, where plain text order would put 100
    // before 12.5.
    EXPECT_EQ(Texts(byNumber), "  A\t9,b\t10,d\t12.5,c\t100");
    // Setting column 1's direction to 1 gives the same numeric order reversed.
    header->SetSortDirection(1, 1);
    byNumber.SetItemSource(&source, nullptr, false);
    EXPECT_EQ(Texts(byNumber), "c\t100,d\t12.5,b\t10,  A\t9");
}

TEST_F(ListBoxTest, ATextColumnSortsPastLeadingBlanks)
{
    MakeScreen();
    TableTreeSource source({{-1, "  b\t1", true}, {-1, "c\t2", true}, {-1, " a\t3", true}, {-1, "\tdd\t4", true}});
    auto* header = new CJHeader(screen.get());
    header->AddColumn(40, nullptr, 0, 1, 0, CRefString("Name"));
    header->AddColumn(40, nullptr, 0, 0, 0, CRefString("Count"));
    screen->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
    CJListBox list(screen.get(), static_cast<CItemTreeSource*>(nullptr), nullptr, 50, 1);
    list.SetHeader(header);
    // Column 0 is already the sort column here, without any click on its title.
    ASSERT_EQ(header->GetSortColumn(), 0u);
    list.SetItemSource(&source, nullptr, false);
    EXPECT_EQ(Texts(list), "\tdd\t4, a\t3,  b\t1,c\t2") << "an empty name first, then by the name's letters";
}

TEST_F(ListBoxTest, MovementKeysSkipUnselectableRows)
{
    MakeScreen();
    // Only b, d and e (rows 1, 3 and 4) can be chosen; a and f at the ends are unselectable, so no
    // key may land on them.
    TableTreeSource source({{-1, "a", false}, {-1, "b", true}, {-1, "c", false}, {-1, "d", true}, {-1, "e", true},
                        {-1, "f", false}});
    CJListBox list(screen.get(), &source, nullptr, 50, 0);
    // A page is two rows: page down from row 3 would reach row 5, which is unselectable, so it
    // stops at row 4.
    list.SetVisibleRows(2);
    struct Case {
        const char* name;
        int32_t from;
        uint32_t key;
        int32_t to;
    };
    const Case cases[] = {
        {"down from none", -1, kKeyDown, 1},  {"down skips c", 1, kKeyDown, 3},    {"up skips c", 3, kKeyUp, 1},
        {"up above b finds nothing", 1, kKeyUp, 1}, {"home", 4, kKeyHome, 1},  {"end", 1, kKeyEnd, 4},
        {"page down near the end", 3, kKeyPageDown, 4}, {"page up near the start", 1, kKeyPageUp, 1},
    };
    for (const Case& c : cases) {
        // Clearing to -1 first makes each case start from its own row instead of from the row the
        // previous case left.
        list.SetCurrentRow(-1, true);
        if (c.from >= 0)
            list.SetCurrentRow(c.from, true);
        EXPECT_TRUE(list.OnKeyDown(c.key)) << c.name;
        EXPECT_EQ(list.GetCurrentRow(), c.to) << c.name;
    }
    // The last case left row 1 current; the refused call keeps it there.
    list.SetCurrentRow(2, true);
    EXPECT_EQ(list.GetCurrentRow(), 1) << "an unselectable row is refused";
}

TEST_F(ListBoxTest, TypeAheadJoinsKeysWithinTwoSeconds)
{
    MakeScreen();
    TableTreeSource source({{-1, "apple", true}, {-1, "banana", true}, {-1, "abacus", true}, {-1, "cherry", true}});
    CJListBox list(screen.get(), &source, nullptr, 50, 0);
    list.SetBeepOnTypeAheadFailure(true);
    EXPECT_TRUE(list.OnKeyDown('a'));
    EXPECT_EQ(list.GetCurrentRow(), 0);
    EXPECT_TRUE(list.OnKeyDown('b'));
    EXPECT_EQ(list.GetCurrentRow(), 2) << "\"ab\" finds abacus";
    EXPECT_STREQ(list.GetTypeAhead().c_str(), "ab");
    // "abz" matches nothing, yet the key still counts as handled.
    EXPECT_TRUE(list.OnKeyDown('z'));
    EXPECT_STREQ(list.GetTypeAhead().c_str(), "ab") << "a failing character is removed again";
    ASSERT_FALSE(sounds.sounds.empty());
    EXPECT_EQ(sounds.sounds.back(), "Player Error.wav");
    // 2.5 s is past the two-second window, so 'c' starts a fresh search and lands on cherry, row
    // 3.
    clock.advanceSeconds(2.5);
    EXPECT_TRUE(list.OnKeyDown('c'));
    EXPECT_STREQ(list.GetTypeAhead().c_str(), "c") << "a pause starts a new search";
    EXPECT_EQ(list.GetCurrentRow(), 3);
    // 200 is not taken as a typed character, so the list declines it.
    EXPECT_FALSE(list.OnKeyDown(200)) << "not a typed character";
}

// A key that the list used (a match at a row's start, inside a row, or in a named list's own name)
// is answered as handled, so no window behind takes it as well.
TEST_F(ListBoxTest, TypeAheadMatchesAnywhereInARowAreHandled)
{
    struct Case {
        const char* name;
        const char* typed;
        int32_t row;
    };
    // 'r' occurs only in cherry and "nan" only inside banana, so neither can match at a row's
    // start.
    const Case cases[] = {{"at a row's start", "c", 2}, {"inside a row", "r", 2}, {"inside, later row", "nan", 1}};
    for (const Case& c : cases) {
        MakeScreen();
        TableTreeSource source({{-1, "apple", true}, {-1, "banana", true}, {-1, "cherry", true}});
        auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
        screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
        screen->ActivateChild(list);
        // Through the screen, which offers a key nobody handled as a shortcut to every window.
        for (const char* k = c.typed; *k; ++k)
            EXPECT_TRUE(screen->OnKeyDown(static_cast<uint32_t>(*k))) << c.name << ": " << *k;
        EXPECT_EQ(list->GetCurrentRow(), c.row) << c.name;
        screen.reset();
    }
}

TEST_F(ListBoxTest, TheRowUnderTheMouseInsideAnOffsetFrame)
{
    MakeScreen();
    TableTreeSource source({{-1, "r0", true}, {-1, "r1", true}, {-1, "r2", true}, {-1, "r3", true}});
    // The frame sits at (40, 30) and the list at (10, 20) inside it, so the list's screen origin
    // is (50, 50).
    RecordingWindow* frame = AddRecorder(screen.get(), "frame", Rect{40, 30, 240, 200});
    auto* list = new CJListBox(frame, &source, nullptr, 50, 0);
    list->SetVisibleRows(4);
    list->MoveTo(10, 20);
    frame->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
    // Rows are 15 + 6 pixels; the list's screen top is 30 + 20; the first row starts 3 pixels in.
    const int32_t top = 50;
    struct Case {
        int32_t y;
        int32_t row;
    };
    // Rows are 21 high from 53: 53 and 73 fall in row 0, 74 starts row 1, and 116 = 53 + 63 is the
    // top of row 3.
    const Case cases[] = {{top + 3, 0}, {top + 3 + 20, 0}, {top + 3 + 21, 1}, {top + 3 + 63, 3}};
    for (const Case& c : cases) {
        // x 60 is 10 pixels into the list, which starts at screen x 50.
        MoveMouse(60, c.y);
        Tick();
        PressButton(0);
        Tick();
        ReleaseButton(0);
        Tick();
        EXPECT_EQ(list->GetCurrentRow(), c.row) << "y " << c.y;
    }
}

TEST_F(ListBoxTest, ColumnFieldsDrawInsideTheirColumns)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    TableTreeSource source({{-1, "abcdefghij\txy", true}});
    auto* header = new CJHeader(screen.get());
    header->AddColumn(30, nullptr, 0, 1, 0, CRefString("One"));
    header->AddColumn(40, nullptr, 2, 1, 0, CRefString("Two"));
    screen->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
    auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
    list->SetHeader(header);
    list->SetRect(Rect{0, 100, 150, 130});
    screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
    screen->DrawScreen();
    // The fixture font's white ink in 565 form, compared against single pixels below.
    const uint32_t ink = CColour(255, 255, 255, 255).Value565();
    // Row text top: margin 4 + row spacing 3; the first field starts at the inset 3 and is cut at 30.
    const int32_t y = 100 + 4 + 3 + 2;
    EXPECT_EQ(surface->GetPixel(3, y), ink);
    EXPECT_EQ(surface->GetPixel(29, y), ink);
    EXPECT_NE(surface->GetPixel(31, y), ink) << "the long field is clipped to its column";
    // The second field is right-aligned: it ends 3 pixels before the column's end (70).
    EXPECT_EQ(surface->GetPixel(66, y), ink);
    EXPECT_NE(surface->GetPixel(67, y), ink);
    // "xy" is 12 pixels wide and ends at 66, so it starts at 66 - 12 + 1 = 55 and 54 stays clear.
    EXPECT_EQ(surface->GetPixel(55, y), ink);
    EXPECT_NE(surface->GetPixel(54, y), ink);
}

TEST_F(ListBoxTest, ACutOffRowShowsItsWholeTextAsATooltip)
{
    MakeScreen();
    TableTreeSource source({{-1, "short", true}, {-1, "a rather long row text", true}});
    auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
    list->SetShowTruncatedTooltip(true);
    list->SetRect(Rect{0, 0, 60, 60});
    screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
    // y 30 lies in row 1 (a margin of 4, then rows of 21), whose text is too long for the 60-pixel
    // width.
    MoveMouse(10, 4 + 21 + 5);
    Tick();
    EXPECT_STREQ(screen->GetTooltipText().c_str(), "a rather long row text");
    // y 9 lies in row 0, whose text fits the width.
    MoveMouse(10, 4 + 5);
    Tick();
    EXPECT_TRUE(screen->GetTooltipText().IsEmpty()) << "a row that fits shows none";
}

TEST_F(ListBoxTest, TheScrollBarFollowsEveryScroll)
{
    MakeScreen();
    // 200 rows of 21 pixels, five shown: the bar scrolls 195 rows' worth.
    std::vector<std::string> names;
    // Names are zero-padded to three digits, so typing "150" finds "item 150" at row 150 and text
    // order equals number order.
    for (int i = 0; i < 200; ++i)
        names.push_back("item " + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
    std::vector<TableTreeSource::Node> nodes;
    for (const std::string& name : names)
        nodes.push_back({-1, name.c_str()});
    TableTreeSource source(nodes);
    auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
    list->SetVisibleRows(5);
    screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
    screen->ActivateChild(list);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    // Scroll reaches (200 - 5) rows of 21 pixels, 4095 in all.
    ASSERT_EQ(list->GetScrollBar()->GetMaximum(), 195.0f * 21);
    const Rect rows = list->GetRect();
    // Steps in order, each from where the one before left the list.
    struct Step {
        const char* name;
        std::function<void()> act;
        int32_t target;
    };
    // End is expected at 195 * 21, with row 199 last in view, and Page Up at 194 * 21, with row
    // 194 at the top. Type-ahead to row 150 is expected to scroll just far enough to show it as
    // the last of five rows: its bottom at 151 * 21 minus the 5 * 21 = 105 pixel view. Down does
    // the same for row 151.
    const Step steps[] = {
        {"End", [&] { TypeKey(kKeyEnd); }, 195 * 21},
        {"Page Up", [&] { TypeKey(kKeyPageUp); }, 194 * 21},
        {"Home", [&] { TypeKey(kKeyHome); }, 0},
        {"type-ahead", [&] { for (char c : std::string("150")) TypeKey(static_cast<uint8_t>(c)); }, 151 * 21 - 105},
        {"Down", [&] { TypeKey(kKeyDown); }, 152 * 21 - 105},
        // A notch moves the list one row from where it is, whether or not the list was clicked first.
        {"a wheel notch over the focused list",
         [&] {
             MoveMouse(rows.x1 + 10, rows.y1 + 30);
             // A positive notch scrolls up one 21-pixel row; the next step's negative notch brings
             // it back.
             CMouseState::Instance().AddWheel(1.0f);
         },
         152 * 21 - 105 - 21},
        {"a notch back down", [&] { CMouseState::Instance().AddWheel(-1.0f); }, 152 * 21 - 105},
    };
    for (const Step& step : steps) {
        // Tick lets each action take effect before the target and the bar are compared.
        step.act();
        Tick();
        EXPECT_EQ(list->GetTargetScroll(), step.target) << step.name;
        ASSERT_NE(list->GetScrollBar(), nullptr) << step.name;
        EXPECT_EQ(list->GetScrollBar()->GetPosition(), static_cast<float>(list->GetTargetScroll())) << step.name;
    }
}

// One notch moves the list one row wherever the focus is: on the list's bar (as the list gets it
// when activated), on the list after a click on a row, or with the pointer over the bar itself.
TEST_F(ListBoxTest, AWheelNotchMovesOneRowBeforeAndAfterAClick)
{
    MakeScreen();
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("item " + std::to_string(i));
    std::vector<TableTreeSource::Node> nodes;
    for (const std::string& name : names)
        nodes.push_back({-1, name.c_str()});
    TableTreeSource source(nodes);
    auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
    // Forty rows with five shown leave room to scroll down from the top in each step.
    list->SetVisibleRows(5);
    screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
    screen->ActivateChild(list);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    const Rect rows = list->GetRect();
    // Taken before any step, so the last step can send the pointer onto the bar.
    const Rect bar = list->GetScrollBar()->GetScreenRect();
    struct Step {
        const char* name;
        std::function<void()> act;
        int32_t moved;  // pixels the notch moved the target
    };
    const Step steps[] = {
        {"before any click", [&] { MoveMouse(rows.x1 + 10, rows.y1 + 30); }, 21},
        {"after a click on a row",
         [&] {
             // The pointer is still over the row chosen in the first step, so this click lands on
             // that row.
             PressButton(0);
             Tick();
             ReleaseButton(0);
             Tick();
         },
         21},
        {"over the bar", [&] { MoveMouse(bar.x1 + 2, bar.y1 + 30); }, 21},
    };
    for (const Step& step : steps) {
        step.act();
        Tick();
        // Measured after the step's own Tick, so only the notch's movement is counted.
        const int32_t before = list->GetTargetScroll();
        // A negative notch scrolls down, raising the target by one 21-pixel row.
        CMouseState::Instance().AddWheel(-1.0f);
        Tick();
        EXPECT_EQ(list->GetTargetScroll() - before, step.moved) << step.name;
    }
}
