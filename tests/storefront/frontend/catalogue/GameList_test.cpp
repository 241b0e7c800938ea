// The game list page: rows from the selected subset in catalogue order, the filter list's radio
// entries, subsets past the end, row buttons and pictures, and the drawn rows.
#include "CatalogueScreensFixture.h"

#include <algorithm>

#include "storefront/forms/actions/CFormAction.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/frontend/catalogue/CFormReferralFilterListControl.h"
#include "storefront/frontend/catalogue/CReferralGridControl.h"
#include "storefront/frontend/catalogue/CReferralRadioList.h"
#include "storefront/frontend/catalogue/CatalogueActions.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJImageButton.h"
#include "storefront/toolkit/controls/CJScrollBar.h"

namespace {

// Looks up the game list control by its form name "Application List".
CFormReferralApplicationListControl* GameList(CFormWindow* window) {
    return window->FindControlAs<CFormReferralApplicationListControl>("Application List");
}

// The surface's 16-bit value of a colour.
uint32_t Pixel16(CColour colour) {
    // The colour goes through a 1x1 frame, so expected values are packed exactly as the test
    // surface packs drawn pixels.
    CFrame one;
    one.Create(1, 1, 16);
    one.Fill(colour);
    return one.GetPixel(0, 0);
}

// Looks up the filter list control by its form name "Filter List".
CFormReferralFilterListControl* Filters(CFormWindow* window) {
    return window->FindControlAs<CFormReferralFilterListControl>("Filter List");
}

}  // namespace

// Rows follow the subset's game order and, within a game, catalogue order: subset 0 lists game 7
// then 3, giving indexes 1 and 4, then 0. Game 99 in subset 1 has no record and adds nothing.
TEST_F(CatalogueScreensTest, EachSubsetShowsEveryRecordOfItsGamesInListOrder) {
    ShowLayout("Game List");
    // The catalogue: 0 Three Towers (3), 1 Seven Seas (7), 2 nameless (5), 3 Eleven Lights (11),
    // 4 Seven Seas Deluxe (7). Subsets: {7, 3}, {11, 99}, {}.
    const struct {
        const char* name;
        uint32_t subset;
        std::vector<int32_t> rows;
    } cases[] = {
        {"two records of one game, then another", 0, {1, 4, 0}},
        {"a game without a record adds no row", 1, {3}},
        {"an empty subset", 2, {}},
        {"a subset past the end", 3, {}},
        {"far past the end", 0xFFFFFFFFu, {}},
    };
    for (const auto& c : cases) {
        FillReferralLists(c.subset);
        CFormReferralApplicationListControl* list = GameList(window);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetWidget(), nullptr) << c.name;
        EXPECT_EQ(list->GetWidget()->GetShownRows(), c.rows) << c.name;
        EXPECT_EQ(list->GetWidget()->GetRowCount(), static_cast<int32_t>(c.rows.size())) << c.name;
        // The first row is selected when there are rows; an empty list selects -1.
        EXPECT_EQ(list->GetWidget()->GetSelectedRow(), c.rows.empty() ? -1 : 0) << c.name;
        // Each row owns three windows: the download button, the more-information button and the
        // picture button.
        EXPECT_EQ(list->GetRowWindows().size(), 3 * c.rows.size()) << c.name;
        // Both the control and its radio widget keep the index asked for, even one past the last
        // subset.
        EXPECT_EQ(Filters(window)->GetSelectedIndex(), c.subset) << c.name;
        EXPECT_EQ(Filters(window)->GetWidget()->GetSelectedIndex(), c.subset) << c.name;
    }
}

TEST_F(CatalogueScreensTest, TheFilterListHasOneEntryPerSubsetAndAPickRefillsTheGames) {
    ShowLayout("Game List");
    CReferralRadioList* radio = Filters(window)->GetWidget();
    ASSERT_NE(radio, nullptr);
    ASSERT_EQ(radio->GetEntryCount(), 3u);
    EXPECT_STREQ(radio->GetEntry(0)->GetText(), "All Games");
    EXPECT_STREQ(radio->GetEntry(2)->GetText(), "Nothing Yet");
    // Entries are 20 high with 4 pixels above and below them: three entries give 68.
    EXPECT_EQ(radio->GetHeight(), 3 * 20 + 4 + 4);
    // Clicking an entry selects it and refills the games from that subset, here {11, 99}, giving
    // game 11's one record at index 3.
    radio->GetEntry(1)->Click();
    EXPECT_EQ(radio->GetSelectedIndex(), 1u);
    EXPECT_EQ(Filters(window)->GetSelectedIndex(), 1u);
    EXPECT_EQ(GameList(window)->GetWidget()->GetShownRows(), std::vector<int32_t>{3});
}

TEST_F(CatalogueScreensTest, TheFilterActionSelectsItsSubset) {
    ShowLayout("Game List");
    auto* action = static_cast<CFormActionSelectCurrentFilterOnGameListScreen*>(
        CFormActionSelectCurrentFilterOnGameListScreen::GetStaticClassInfo()->CreateInstance(0, 0xFFFFFFFFu));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetFilterIndexToSelect(), 0);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(GameList(window)->GetWidget()->GetShownRows(), (std::vector<int32_t>{1, 4, 0}));
    // The test deletes the instance it created.
    delete action;
}

TEST_F(CatalogueScreensTest, RowButtonsOpenTheDownloadLinkAndTheGamePage) {
    AddLibraryFrame("seven_big", 40, 20);
    AddLibraryFrame("three_big", 30, 10);
    ShowLayout("Game List");
    FillReferralLists(0);
    const std::vector<CJWindow*>& rows = GameList(window)->GetRowWindows();
    ASSERT_EQ(rows.size(), 9u);
    // Row 1 is catalogue index 4, the second record of game 7.
    auto* download = dynamic_cast<CJButton*>(rows[3]);
    auto* more = dynamic_cast<CJButton*>(rows[4]);
    auto* picture = dynamic_cast<CJImageButton*>(rows[5]);
    ASSERT_NE(download, nullptr);
    ASSERT_NE(more, nullptr);
    ASSERT_NE(picture, nullptr);
    // The ampersands mark the label's emphasis for the toolkit; the label itself is without them.
    EXPECT_STREQ(download->GetText(), "Try it Now - Free!");
    EXPECT_STREQ(more->GetText(), "More Info...");
    // Rows are 50 high, so row 1 begins at 50; the download button is 22 down its row and the
    // picture 4 in from the row's left and top.
    EXPECT_EQ(download->GetRect().x1, 530);
    EXPECT_EQ(download->GetRect().y1, 50 + 22) << "the second row starts one row height down";
    EXPECT_EQ(more->GetRect().y1, 50 + 60);
    EXPECT_EQ(picture->GetRect().x1, 4);
    EXPECT_EQ(picture->GetRect().y1, 50 + 4);
    // A picture is kept for each row whose game frame is in the library: rows 0 and 1 take
    // seven_big, row 2 three_big.
    const auto& pictures = GameList(window)->GetPictures();
    ASSERT_EQ(pictures.size(), 3u) << "seven_big twice and three_big";
    // Each picture is the library frame at half size: 40x20 gives 20x10 and 30x10 gives 15x5.
    EXPECT_EQ(pictures[1]->GetWidth(), 20u) << "half the library frame";
    EXPECT_EQ(pictures[1]->GetHeight(), 10u);
    EXPECT_EQ(pictures[2]->GetWidth(), 15u);
    EXPECT_EQ(pictures[2]->GetHeight(), 5u);
    // The picture button is at least as wide as the picture it shows.
    EXPECT_GE(picture->GetWidth(), 20);

    const uint32_t before = GetKelvaneState().GetSessionObjectCount();
    // Clicking More runs the row's show-game action, which switches to "Game Info" and fills it
    // for game 7.
    more->Click();
    EXPECT_EQ(CurrentPageName(), "Game Info");
    EXPECT_EQ(StaticText("Application Title"), "Seven Seas") << "the page shows the first record of the game";
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), before + 2) << "only the page's two links are new";
    Tick();
}

TEST_F(CatalogueScreensTest, AGameWithoutAPictureInTheLibraryGetsARowWithoutOne) {
    ShowLayout("Game List");
    // Subset 1 holds game 11, whose picture frame is not added to the library here.
    FillReferralLists(1);
    const std::vector<CJWindow*>& rows = GameList(window)->GetRowWindows();
    ASSERT_EQ(rows.size(), 3u);
    // The row still has its picture button; only the stored picture is absent.
    ASSERT_NE(dynamic_cast<CJImageButton*>(rows[2]), nullptr);
    EXPECT_TRUE(GameList(window)->GetPictures().empty());
}

TEST_F(CatalogueScreensTest, ARefillRetiresTheOldRowsAtTheNextTick) {
    ShowLayout("Game List");
    FillReferralLists(0);
    CReferralGridControl* grid = GameList(window)->GetWidget();
    const CJWindow* old = GameList(window)->GetRowWindows()[0];
    FillReferralLists(1);
    // A refill hides the old row windows at once and takes them out of the grid at the next tick.
    EXPECT_FALSE(old->IsVisible()) << "out of sight at once";
    Tick();
    int32_t children = 0;
    // The grid's scroll bar is a child too, so it is left out of the count.
    for (CJWindow* child = grid->GetFirstChild(); child; child = child->GetNextSibling())
        if (child != static_cast<CJWindow*>(grid->GetScrollBar())) ++children;
    EXPECT_EQ(children, 3) << "only the new row's windows are left";
}

TEST_F(CatalogueScreensTest, LeavingThePageTakesTheListsWidgetsAway) {
    ShowLayout("Game List");
    FillReferralLists(0);
    window->SwitchToPage("Game Info");
    // Leaving the page drops the list's widgets and row windows, but the chosen subset is kept for
    // the next visit.
    EXPECT_EQ(GameList(window)->GetWidget(), nullptr);
    EXPECT_TRUE(GameList(window)->GetRowWindows().empty());
    EXPECT_EQ(Filters(window)->GetWidget(), nullptr);
    Tick();
    window->SwitchToPage("Game List");
    EXPECT_EQ(GameList(window)->GetWidget()->GetShownRows(), (std::vector<int32_t>{1, 4, 0}))
        << "the subset chosen before is shown again";
}

TEST(CatalogueRowText, LongDescriptionsAreCutAfterTwoLines) {
    TestGraphics graphics;
    TestFont font;  // 6 pixels per character
    SetToolkitGraphics(&graphics);
    const struct {
        const char* name;
        const char* text;
        int32_t width;
        const char* expected;
    } cases[] = {
        {"one line", "abcd", 60, "abcd"},
        {"two lines", "abcdefghijklm", 60, "abcdefghij\nklm"},
        {"three lines", "abcdefghijklmnopqrstuvwxyz", 60, "abcdefghij\nklmnopqrst..."},
        {"empty", "", 60, ""},
    };
    // At 6 pixels a character a width of 60 holds 10 characters a line: 13 characters wrap to 10
    // and 3, and 26 keep two lines of 10 with "..." for the rest.
    for (const auto& c : cases)
        EXPECT_STREQ(RowDescriptionText(AsFont(font), c.text, c.width).c_str(), c.expected) << c.name;
    SetToolkitGraphics(nullptr);
}

TEST_F(CatalogueScreensTest, RowsDrawWhiteWithAGreyPictureSquareEdgedInBlack) {
    ShowLayout("Game List");
    FillReferralLists(0);
    CReferralGridControl* grid = GameList(window)->GetWidget();
    ASSERT_NE(grid, nullptr);
    // Only the texts drawn by this one draw are searched.
    graphics.drawnTexts.clear();
    screen->Draw(*surface);
    const Rect& r = grid->GetScreenRect();
    // Row 0's picture square is grey inside with a black edge at x 49 of the grid, and the row is
    // white beyond it.
    const struct {
        const char* name;
        int32_t x, y;
        CColour colour;
    } cases[] = {
        {"inside the square", r.x1 + 10, r.y1 + 30, CColour(208, 208, 208, 255)},
        {"the square's right edge", r.x1 + 49, r.y1 + 30, CColour(0, 0, 0, 255)},
        {"right of the square", r.x1 + 60, r.y1 + 30, CColour(255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(surface->GetPixel(c.x, c.y), Pixel16(c.colour)) << c.name;
    }
    const std::vector<std::string>& texts = graphics.drawnTexts;
    // Both records of game 7 draw their own title.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Seven Seas"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Seven Seas Deluxe"), texts.end());
}

TEST_F(CatalogueScreensTest, RowButtonsMoveWithTheRowsWhenTheListScrolls) {
    ShowLayout("Game List");
    // With three rows of 50 in a list 100 high, showing row 2 needs a scroll of 50.
    FillReferralLists(0);  // three rows of 50 in a list two rows high
    CReferralGridControl* grid = GameList(window)->GetWidget();
    CJWindow* firstDownload = GameList(window)->GetRowWindows()[0];
    CJWindow* lastPicture = GameList(window)->GetRowWindows()[8];
    grid->SelectRow(2, false);
    // The scroll moves towards its target a step per draw, so the test draws until it arrives, at
    // most 40 times.
    for (int i = 0; i < 40 && grid->GetDisplayedScroll() != grid->GetScrollTarget(); ++i) screen->Draw(*surface);
    ASSERT_EQ(grid->GetDisplayedScroll(), 50);
    screen->Draw(*surface);
    // After the draw at the settled scroll every row window is 50 higher: row 0's download goes
    // from 22 to -28 and row 2's picture from 104 to 54.
    EXPECT_EQ(firstDownload->GetRect().y1, 22 - 50);
    EXPECT_EQ(lastPicture->GetRect().y1, 100 + 4 - 50);
    grid->SelectRow(0, false);
    // Selecting row 0 scrolls back to 0 over these draws, and the buttons return with it.
    for (int i = 0; i < 40; ++i) screen->Draw(*surface);
    EXPECT_EQ(firstDownload->GetRect().y1, 22);
}

TEST_F(CatalogueScreensTest, TheSelectedEntryShowsThePressedRadioMark) {
    CColour pressed(255, 0, 0, 255);
    CColour normal(0, 0, 255, 255);
    // Two distinct colours let each mark be told apart by a single pixel.
    AddLibraryFrame("Main_Radio_Pressed", 8, 8)->Fill(pressed);
    AddLibraryFrame("Main_Radio_Normal", 8, 8)->Fill(normal);
    ShowLayout("Game List");
    // Selecting subset 1 marks entry 1 as pressed and the others as normal.
    FillReferralLists(1);
    screen->Draw(*surface);
    const Rect& r = Filters(window)->GetWidget()->GetScreenRect();
    // Marks stand at (13, 4 + i x 20 - 3) of the list: the space above is 4, entries 20 high.
    const struct {
        uint32_t entry;
        CColour colour;
    } cases[] = {{0, normal}, {1, pressed}, {2, normal}};
    for (const auto& c : cases)
        EXPECT_EQ(surface->GetPixel(r.x1 + 13 + 4, r.y1 + 1 + 20 * static_cast<int32_t>(c.entry) + 4), Pixel16(c.colour))
            << "entry " << c.entry;
    // x 12 is left of the mark, where the normal mark's colour must not appear.
    EXPECT_NE(surface->GetPixel(r.x1 + 12, r.y1 + 1 + 4), Pixel16(normal)) << "nothing left of the mark";
}

TEST_F(CatalogueScreensTest, RowPicturesAreTheGamesFrameAtHalfSize) {
    CColour sea(0, 64, 192, 255);
    AddLibraryFrame("seven_big", 40, 20)->Fill(sea);
    ShowLayout("Game List");
    FillReferralLists(0);
    const auto& pictures = GameList(window)->GetPictures();
    ASSERT_EQ(pictures.size(), 2u) << "both records of game 7; game 3's picture is not in the library";
    // The middle of the 20x10 picture keeps the frame's single colour.
    EXPECT_EQ(pictures[0]->GetPixel(10, 5), Pixel16(sea));
    screen->Draw(*surface);
    const Rect& picture = GameList(window)->GetRowWindows()[2]->GetScreenRect();
    EXPECT_EQ(surface->GetPixel(picture.x1 + 10, picture.y1 + 5), Pixel16(sea)) << "drawn in its row";
}
