// The front page filled from the layout "Main": featured, other and top games, the show-game
// actions they lead to, games missing from the catalogue and controls of the wrong class.
#include "CatalogueScreensFixture.h"

#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueActions.h"
#include "storefront/toolkit/controls/CJImageButton.h"

namespace {

// The fixture's layout: featured 3, top 3, 5 (no name), 99 (no record), 11; other 7, 11.
const char* kLayoutWithoutLists =
    "CKelvaneApplicationList\r\n{\r\n\tFeatured ApplicationID=99\r\n}\r\n";

}  // namespace

// The top list has four entries, 3, 5, 99 and 11, and the buttons cycle through it: button n shows
// entry (n - 1) mod 4, so button 5 is game 3 again and button 10 is entry 1, game 5. Game 5 has a
// record without a name, so its page title becomes empty; game 99 has none, so its page keeps
// "(empty)".
TEST_F(CatalogueScreensTest, TopButtonsRepeatTheListAndNameMissingGames) {
    ShowLayout();
    // ShowLayout with no page name lands on the front page.
    ASSERT_EQ(CurrentPageName(), "Front Page");
    const struct {
        const char* button;
        const char* text;
        const char* pageTitle;  // what its action shows on "Game Info"; "(empty)" when unchanged
    } cases[] = {
        {"TopGame1Button", "1. &Three Towers&", "Three Towers"},
        {"TopGame2Button", "2. &<NAME MISSING>&", ""},
        {"TopGame3Button", "3. &<NAME MISSING>&", "(empty)"},
        {"TopGame4Button", "4. &Eleven Lights&", "Eleven Lights"},
        {"TopGame5Button", "5. &Three Towers&", "Three Towers"},
        {"TopGame10Button", "10. &<NAME MISSING>&", ""},
    };
    for (const auto& c : cases) {
        // A fresh form each time, so the page's texts start from the form file.
        ShowLayout();
        auto* button = window->FindControlAs<CFormButtonControl>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_STREQ(button->GetButtonText().c_str(), c.text) << c.button;
        ASSERT_NE(button->GetCurrentAction(), nullptr) << c.button;
        // Each button's action is a session object of the state, so the state frees it rather than
        // the button.
        EXPECT_TRUE(GetKelvaneState().HoldsSessionObject(button->GetCurrentAction())) << c.button;
        // Execute returns true and switches to "Game Info" as well as filling it.
        EXPECT_TRUE(button->GetCurrentAction()->Execute()) << c.button;
        EXPECT_EQ(CurrentPageName(), "Game Info") << c.button;
        EXPECT_EQ(StaticText("Application Title"), c.pageTitle) << c.button;
    }
}

// The other list, 7 and 11, cycles the same way: button 4 is entry 1 (game 11) and button 5 is
// entry 0 (game 7). The image name is the game's id followed by "L".
TEST_F(CatalogueScreensTest, ImageButtonsShowTheGamePictureByIdAndLeadToTheGame) {
    // A library frame is added under each name the buttons will be given, and under the form's
    // placeholder.
    AddLibraryFrame("3L", 30, 20);
    AddLibraryFrame("7L", 30, 20);
    AddLibraryFrame("11L", 30, 20);
    AddLibraryFrame("Placeholder", 30, 20);
    ShowLayout();
    const struct {
        const char* button;
        const char* image;
        const char* pageTitle;
    } cases[] = {
        {"FeaturedApplicationImageButton", "3L", "Three Towers"},
        {"OtherGame1ImageButton", "7L", "Seven Seas"},
        {"OtherGame2ImageButton", "11L", "Eleven Lights"},
        {"OtherGame4ImageButton", "11L", "Eleven Lights"},
        {"OtherGame5ImageButton", "7L", "Seven Seas"},
    };
    for (const auto& c : cases) {
        ShowLayout();
        EXPECT_EQ(PropertyText(c.button, "Default Image Name"), c.image) << c.button;
        auto* button = window->FindControlAs<CFormImageButtonControl>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        ASSERT_NE(button->GetWidget(), nullptr) << c.button;
        // Clicking the widget, rather than running the control's action, checks that the fill
        // reaches the widget on screen.
        button->GetWidget()->Click();
        EXPECT_EQ(CurrentPageName(), "Game Info") << c.button;
        EXPECT_EQ(StaticText("Application Title"), c.pageTitle) << c.button;
    }
}

TEST_F(CatalogueScreensTest, TheFeaturedMoreInformationButtonKeepsItsTextAndShowsTheFeaturedGame) {
    ShowLayout();
    auto* more = window->FindControlAs<CFormButtonControl>("FeaturedApplicationMoreInfoButton");
    ASSERT_NE(more, nullptr);
    EXPECT_STREQ(more->GetButtonText().c_str(), "More");
    ASSERT_NE(more->GetCurrentAction(), nullptr);
    more->GetCurrentAction()->Execute();
    // The featured game's name goes to the page's second title control.
    EXPECT_EQ(StaticText("Application Title2"), "Three Towers");
}

// The form puts a plain button under the name of the third other-game image button; the fill skips
// it, keeping the form's text and giving it no action.
TEST_F(CatalogueScreensTest, AControlOfAnotherClassUnderAFilledNameIsLeftAlone) {
    ShowLayout();
    auto* button = window->FindControlAs<CFormButtonControl>("OtherGame3ImageButton");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetButtonText().c_str(), "Not an image button");
    EXPECT_EQ(button->GetCurrentAction(), nullptr);
}

TEST_F(CatalogueScreensTest, EachFillMakesOneShowGameActionPerFilledButton) {
    ShowLayout();
    // Featured image and more-information buttons, four other-game image buttons, six top buttons.
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), 12u);
    // Entering the page again runs the fill again and adds twelve new actions, while the first
    // twelve are still held.
    window->SwitchToPage("Front Page");
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), 24u) << "entering the page again fills it again";
}

TEST_F(CatalogueScreensTest, AMissingFeaturedGameAndEmptyListsLeaveThePageAsTheFormHasIt) {
    // The layout names only a featured game, 99, which has no record, and no other or top games.
    PutCatalogueFile("Main.applicationlist.txt", kLayoutWithoutLists);
    ShowLayout();
    // The featured image name is made from the id alone, so it is set even for a game without a
    // record.
    EXPECT_EQ(PropertyText("FeaturedApplicationImageButton", "Default Image Name"), "99L");
    EXPECT_EQ(PropertyText("OtherGame1ImageButton", "Default Image Name"), "Placeholder");
    auto* top = window->FindControlAs<CFormButtonControl>("TopGame1Button");
    ASSERT_NE(top, nullptr);
    // "Top 1" is the form's own text: an empty top list changes no button.
    EXPECT_STREQ(top->GetButtonText().c_str(), "Top 1");
    EXPECT_EQ(top->GetCurrentAction(), nullptr);
    // The featured game has no record: its page keeps what it showed.
    auto* more = window->FindControlAs<CFormButtonControl>("FeaturedApplicationMoreInfoButton");
    // The More button still gets an action for the game without a record.
    ASSERT_NE(more->GetCurrentAction(), nullptr);
    more->GetCurrentAction()->Execute();
    EXPECT_EQ(CurrentPageName(), "Game Info");
    EXPECT_EQ(StaticText("Application Title"), "(empty)");
}

TEST_F(CatalogueScreensTest, WithoutTheLayoutTheFrontPageIsLeftAsTheFormHasIt) {
    // With no layout file the fill changes nothing and makes no actions.
    RemoveCatalogueFile("Main.applicationlist.txt");
    ShowLayout();
    EXPECT_EQ(PropertyText("FeaturedApplicationImageButton", "Default Image Name"), "Placeholder");
    auto* top = window->FindControlAs<CFormButtonControl>("TopGame1Button");
    EXPECT_STREQ(top->GetButtonText().c_str(), "Top 1");
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), 0u);
}

TEST_F(CatalogueScreensTest, TheFrontPageActionOutsideAFormWindowDoesNothing) {
    // With no screen and no form window the action has nothing to fill, yet it still reports
    // success.
    screen.reset();
    window = nullptr;
    CFormActionDoFrontPageCustomization action;
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), 0u);
}
