// What a list box draws: tree connectors (open tops included), folder and file icons, emphasised
// column text, the type-ahead highlight and the caret of an editable combo field, probed by pixel.
#include "ToolkitFixture.h"

#include <cstring>
#include <vector>

#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/controls/CJComboBox.h"
#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJListBox.h"

namespace {

uint32_t Ink(uint32_t r, uint32_t g, uint32_t b) { return CColour(r, g, b, 255).Value565(); }

const uint32_t kLine = Ink(186, 186, 186);      // colour 1: connectors
const uint32_t kHighlight = Ink(63, 154, 255);  // colour 2: type-ahead and caret
const uint32_t kSelection = Ink(101, 91, 85);   // colour 4: selection bar
const uint32_t kText = Ink(255, 255, 255);      // the test font's solid glyphs

}  // namespace

class ListBoxDrawingTest : public ToolkitTest {
public:
    // A, with A1 (X1..X3 under it), A2, A3; then B, a closed folder, and C. Rows after opening A
    // and A1: 0 A, 1 A1, 2 X1, 3 X2, 4 X3, 5 A2, 6 A3, 7 B, 8 C.
    TableTreeSource tree{{{-1, "A"}, {0, "A1"}, {0, "A2"}, {0, "A3"}, {1, "X1"}, {1, "X2"}, {1, "X3"},
                          {-1, "B"}, {7, "B1"}, {7, "B2"}, {7, "B3"}, {-1, "C"}}};

    // The list at (20, 10) on a fresh screen: margin 4, rows 21 high, indent 12.
    CJListBox* MakeTree(bool openTops)
    {
        SetDisplayBitDepth(16);
        MakeScreen();
        auto* list = new CJListBox(screen.get(), &tree, nullptr, 50, 0);
        list->SetOpenTops(openTops);
        list->Expand(0);
        list->Expand(1);
        list->SetRect(Rect{20, 10, 220, 220});
        screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
        return list;
    }
    static int32_t RowTop(int32_t row) { return 10 + 4 + row * 21; }
    bool Lit(int32_t x, int32_t y) const { return surface->GetPixel(x, y) == kLine; }
    // The connector drawn in level k's cell of a row: up to the row top, down to its bottom, across.
    std::string Connector(int32_t row, int32_t level) const
    {
        const int32_t cell = 24 + (level - 1) * 12;
        const int32_t lx = cell + 6;
        const int32_t top = RowTop(row);
        std::string out;
        out += Lit(lx, top) ? "up" : "-";
        out += Lit(lx, top + 20) ? " down" : " -";
        out += Lit(cell + 11, top + 10) ? " across" : " -";
        return out;
    }
};

TEST_F(ListBoxDrawingTest, ConnectorsByRowAndLevel)
{
    struct Case {
        const char* name;
        bool openTops;
        int32_t row;
        int32_t level;
        const char* drawn;
    };
    const Case cases[] = {
        {"first child: tee", false, 1, 1, "up down across"},
        {"first child with open tops", true, 1, 1, "- down across"},
        {"folder's line past its children", false, 2, 1, "up down -"},
        {"deeper first child with open tops", true, 2, 2, "- down across"},
        {"deeper first child: tee", false, 2, 2, "up down across"},
        {"middle child", true, 3, 2, "up down across"},
        {"last child: corner", false, 4, 2, "up - across"},
        {"last child with open tops: corner", true, 4, 2, "up - across"},
        {"last child at level 1", true, 6, 1, "up - across"},
    };
    for (const Case& c : cases) {
        MakeTree(c.openTops);
        ASSERT_EQ(static_cast<CJListBox*>(screen->GetFirstChild())->GetRowCount(), 9);
        screen->DrawScreen();
        EXPECT_EQ(Connector(c.row, c.level), c.drawn) << c.name;
        screen.reset();
    }
}

TEST_F(ListBoxDrawingTest, FolderAndFileIconsComeFromTheIconLibrary)
{
    CFrame open, closed, file;
    const uint32_t green = Ink(0, 255, 0), red = Ink(255, 0, 0), blue = Ink(0, 0, 255);
    struct Piece {
        CFrame* frame;
        const char* name;
        uint32_t r, g, b;
    };
    for (const Piece& p : {Piece{&open, "Folder Open Icon", 0, 255, 0}, Piece{&closed, "Folder Closed Icon", 255, 0, 0},
                           Piece{&file, "File Icon", 0, 0, 255}}) {
        p.frame->Create(8, 8, 16);
        CColour ink(p.r, p.g, p.b, 255);
        p.frame->Fill(ink);
        graphics.libraryFrames.push_back({p.name, p.frame});
    }
    struct Case {
        const char* name;
        bool noFileIcons;
        int32_t row;
        int32_t depth;
        uint32_t icon;
    };
    const Case cases[] = {
        {"open folder", false, 0, 0, green},   {"closed folder", false, 7, 0, red}, {"file", false, 2, 2, blue},
        {"no file icons", true, 2, 2, 0},      {"folders keep theirs", true, 7, 0, red},
    };
    for (const Case& c : cases) {
        CJListBox* list = MakeTree(false);
        list->SetNoFileIcons(c.noFileIcons);
        EXPECT_EQ(list->GetIconWidth(), 8);
        screen->DrawScreen();
        // The icon column starts at the row's indent; the 8-pixel icon is centred in it.
        const int32_t x = 24 + c.depth * 12;
        const int32_t mid = RowTop(c.row) + 10;
        if (c.icon)
            EXPECT_EQ(surface->GetPixel(x + 4, mid), c.icon) << c.name;
        else
            EXPECT_NE(surface->GetPixel(x + 4, mid), blue) << c.name;
        EXPECT_EQ(surface->GetPixel(x + 8, mid), kText) << c.name << ": the text follows the icon column";
        screen.reset();
    }
}

// A row that cannot be chosen draws its icon at half strength, like its text.
TEST_F(ListBoxDrawingTest, UnselectableRowsFadeTheirIcons)
{
    // The library's icons are two-plane run-length frames (only those take a blit type's strength):
    // an opaque plane of eight blue pixels a row, and no edge plane.
    std::vector<uint8_t> codes(4, 0);
    std::vector<uint32_t> rows;
    for (int y = 0; y < 8; ++y) {
        rows.push_back(static_cast<uint32_t>(codes.size()));
        codes.push_back(0x40 | 8);
        for (int x = 0; x < 8; ++x)
            codes.insert(codes.end(), {0x1F, 0x00});
    }
    const uint32_t bytes = static_cast<uint32_t>(codes.size());
    std::memcpy(codes.data(), &bytes, 4);
    const RunLengthPlane planes[5] = {{codes.data(), bytes, rows.data()}};
    CFrame file;
    ASSERT_TRUE(file.SetRunLengthPlanes(8, 8, 16, PixelFormat::kRunLengthWide, planes));
    graphics.libraryFrames.push_back({"File Icon", &file});
    const uint32_t blue = Ink(0, 0, 255);
    // Rows: 0 A, 1 X1, 2 X2 (unselectable), both files at depth 1.
    TableTreeSource source({{-1, "A"}, {0, "X1"}, {0, "X2", false}});
    auto iconPixel = [&](int32_t row, bool icons) {
        SetDisplayBitDepth(16);
        MakeScreen();
        auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
        list->SetNoFileIcons(!icons);
        list->Expand(0);
        list->SetRect(Rect{20, 10, 220, 220});
        screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
        screen->DrawScreen();
        const uint32_t pixel = surface->GetPixel(24 + 12 + 4, RowTop(row) + 10);
        screen.reset();
        return pixel;
    };
    EXPECT_EQ(iconPixel(1, true), blue) << "a selectable row's icon";
    const uint32_t faded = iconPixel(2, true);
    EXPECT_NE(faded, blue) << "an unselectable row's icon at full strength";
    EXPECT_NE(faded, iconPixel(2, false)) << "an unselectable row's icon not drawn at all";
}

TEST_F(ListBoxDrawingTest, AnEmphasisedColumnDrawsHeavier)
{
    struct Case {
        const char* name;
        int32_t emphasised;
        int32_t firstCount;
        int32_t secondCount;
    };
    const Case cases[] = {{"none", -1, 1, 1}, {"first", 0, 2, 1}, {"second", 1, 1, 2}};
    for (const Case& c : cases) {
        SetDisplayBitDepth(16);
        MakeScreen();
        TableTreeSource source({{-1, "ab\tcd"}});
        auto* header = new CJHeader(screen.get());
        header->AddColumn(30, nullptr, 0, 1, 0, CRefString("One"));
        header->AddColumn(40, nullptr, 0, 1, 0, CRefString("Two"));
        if (c.emphasised >= 0)
            header->SetColumnEmphasised(static_cast<uint32_t>(c.emphasised), true);
        screen->AddChild(header, 0, nullptr, 0, 0, kPlaceNoGrow);
        auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
        list->SetHeader(header);
        list->SetRect(Rect{0, 100, 150, 130});
        screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
        graphics.drawnTexts.clear();
        screen->DrawScreen();
        EXPECT_EQ(std::count(graphics.drawnTexts.begin(), graphics.drawnTexts.end(), "ab"), c.firstCount) << c.name;
        EXPECT_EQ(std::count(graphics.drawnTexts.begin(), graphics.drawnTexts.end(), "cd"), c.secondCount) << c.name;
        // "ab" is 12 pixels from the inset 3; the emphasised copy reaches one pixel further.
        const int32_t y = 100 + 4 + 3 + 2;
        EXPECT_EQ(surface->GetPixel(14, y), kText) << c.name;
        EXPECT_EQ(surface->GetPixel(15, y) == kText, c.emphasised == 0) << c.name;
        screen.reset();
    }
}

TEST_F(ListBoxDrawingTest, TypedCharactersAreUnderlaidWhileTheSearchIsYoung)
{
    struct Case {
        const char* name;
        const char* typed;
        double wait;
        int32_t lit;  // highlighted pixels from the text start
    };
    const Case cases[] = {{"one character", "b", 0.0, 6},
                          {"two characters", "ba", 1.0, 12},
                          {"found inside the text", "nan", 0.0, 18},
                          {"two seconds later", "b", 2.1, 0}};
    for (const Case& c : cases) {
        SetDisplayBitDepth(16);
        MakeScreen();
        TableTreeSource source({{-1, "apple"}, {-1, "banana"}});
        auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
        list->SetRect(Rect{20, 10, 220, 100});
        screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
        for (const char* k = c.typed; *k; ++k)
            list->OnKeyDown(static_cast<uint32_t>(*k));
        ASSERT_EQ(list->GetCurrentRow(), 1) << c.name;
        clock.advanceSeconds(c.wait);
        screen->DrawScreen();
        // Row 1's top is at 10 + 4 + 21; its text starts at 24 and its glyphs 3 pixels lower.
        const int32_t y = 10 + 4 + 21;
        const int32_t from = std::string(c.typed) == "nan" ? 24 + 2 * 6 : 24;
        for (int32_t x = 24; x < 24 + 40; ++x) {
            const bool inMatch = x >= from && x < from + c.lit;
            EXPECT_EQ(surface->GetPixel(x, y), inMatch ? kHighlight : kSelection) << c.name << " at x " << x;
        }
        screen.reset();
    }
}

TEST_F(ListBoxDrawingTest, AnEditableComboFieldBlinksACaretAfterTheTypedText)
{
    struct Case {
        const char* name;
        bool openOnClick;
        bool focused;
        double wait;
        bool caret;
    };
    // The clock starts at 5000 ms: bit 3 is set there and at 5004, clear at 5008.
    const Case cases[] = {{"editable, focused", false, true, 0.0, true},
                          {"editable, 4 ms later", false, true, 0.004, true},
                          {"editable, 8 ms later", false, true, 0.008, false},
                          {"choice box", true, true, 0.0, false},
                          {"not focused", false, false, 0.0, false}};
    for (const Case& c : cases) {
        SetDisplayBitDepth(16);
        MakeScreen();
        TableTreeSource source({{-1, "apple"}, {-1, "banana"}});
        auto* combo = new CJComboBox(screen.get(), 40);
        combo->SetItemSource(&source, nullptr);
        combo->SetOpenOnClick(c.openOnClick);
        combo->MoveTo(20, 10);
        screen->AddChild(combo, 0, nullptr, 0, 0, kPlaceNoGrow);
        screen->AddChild(new CJWindow(screen.get(), "other"), 0, nullptr, 0, 0, kPlaceNoGrow);
        if (c.focused)
            screen->ActivateChild(combo);
        else
            screen->ActivateChild(combo->GetNextSibling());
        CJListBox* field = combo->GetField();
        field->OnKeyDown('b');
        field->OnKeyDown('a');
        ASSERT_EQ(field->GetCurrentItem(), 1) << c.name;
        EXPECT_EQ(field->HasFocus(), c.focused) << c.name;
        clock.advanceSeconds(c.wait);
        screen->DrawScreen();
        // "ba" ends 12 pixels after the text start (the field's margin 4) at y 1 to height - 2.
        const Rect& at = field->GetScreenRect();
        const int32_t x = at.x1 + 4 + 12;
        EXPECT_EQ(surface->GetPixel(x, at.y1 + 2) == kHighlight, c.caret) << c.name;
        EXPECT_EQ(surface->GetPixel(x, at.y2 - 2) == kHighlight, c.caret) << c.name;
        screen.reset();
    }
}

TEST_F(ListBoxDrawingTest, EachConnectorCoversExactlyItsCell)
{
    // A 5-pixel font: rows 7 high, indent 4; the line runs down the cell's third column and the
    // arm goes right from the row's middle (row 3). The picture is one row taller than the cell, so a
    // line that runs past the row shows.
    font.height = 5;
    SetDisplayBitDepth(16);
    MakeScreen();
    TableTreeSource source({{-1, "A"}});
    auto* list = new CJListBox(screen.get(), &source, nullptr, 50, 0);
    screen->AddChild(list, 0, nullptr, 0, 0, kPlaceNoGrow);
    ASSERT_EQ(list->GetRowHeight(), 7);
    ASSERT_EQ(list->GetIndent(), 4);
    struct Case {
        const char* name;
        void (CJListBox::*draw)(CFrameInterface&, int32_t, int32_t);
        const char* picture;
    };
    const Case cases[] = {
        {"vertical", &CJListBox::DrawVerticalConnector, "..#./..#./..#./..#./..#./..#./..#./..../"},
        {"tee", &CJListBox::DrawTeeConnector, "..#./..#./..#./..##/..#./..#./..#./..../"},
        {"corner", &CJListBox::DrawCornerConnector, "..#./..#./..#./..##/..../..../..../..../"},
        {"open top", &CJListBox::DrawOpenTopConnector, "..../..../..../..##/..#./..#./..#./..../"},
    };
    for (const Case& c : cases) {
        CFrame cell;
        cell.Create(4, 8, 16);
        (list->*c.draw)(cell, 0, 0);
        std::string picture;
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 4; ++x)
                picture += cell.GetPixel(x, y) == kLine ? '#' : cell.GetPixel(x, y) == 0 ? '.' : '?';
            picture += '/';
        }
        EXPECT_EQ(picture, c.picture) << c.name;
    }
}
