// The session's run-time actions: owned by the session state, deleted together, and never left
// as the current action of a button whose page is hidden.
#include "CatalogueScreensFixture.h"

#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJImageButton.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"

TEST_F(CatalogueScreensTest, EndingTheSessionFreesItsActionsAndUnwiresHiddenButtons) {
    ShowLayout("Game List");
    // The front page is hidden: its top button keeps the action until its widget is next made.
    SetGameInfoButton("TopGame1Button", 3, nullptr);
    auto* top = window->FindControlAs<CFormButtonControl>("TopGame1Button");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->GetWidget(), nullptr);
    ASSERT_TRUE(GetKelvaneState().HoldsSessionObject(top->GetCurrentAction()));
    const uint32_t before = GetKelvaneState().GetSessionObjectCount();
    FillReferralLists(0);
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), before + 3u * 2u) << "a show-game and a web action per row";

    // Deleting frees every session object and puts each button that used one back on its declared
    // action.
    GetKelvaneState().DeleteSessionObjects();
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), 0u);
    EXPECT_EQ(top->GetCurrentAction(), top->GetAction()) << "back to the action the form declares";
    // The front page can then be entered again, and its fill makes new actions.
    window->SwitchToPage("Front Page");
    EXPECT_EQ(CurrentPageName(), "Front Page");
}

TEST_F(CatalogueScreensTest, ShowGameActionsSelectTheGameAndSwitchPages) {
    ShowLayout("Game List");
    // Show-game actions are made as session objects of the state.
    CFormAction* show = MakeShowGameAction(11);
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(GetKelvaneState().HoldsSessionObject(show));
    EXPECT_TRUE(show->Execute());
    EXPECT_EQ(CurrentPageName(), "Game Info");
    EXPECT_EQ(StaticText("Application Title"), "Eleven Lights");
    // A web-link action keeps the address it is given.
    EXPECT_EQ(WebLink(MakeWebLinkAction("http://example.test/x")), "http://example.test/x");
}

TEST_F(CatalogueScreensTest, ShownWidgetsLoseTheirClicksWhenTheSessionsActionsGo) {
    AddLibraryFrame("Placeholder", 30, 20);
    ShowLayout();
    auto* top = window->FindControlAs<CFormButtonControl>("TopGame1Button");
    auto* featured = window->FindControlAs<CFormImageButtonControl>("FeaturedApplicationImageButton");
    ASSERT_NE(top->GetWidget(), nullptr);
    ASSERT_NE(featured->GetWidget(), nullptr);
    CJButton* topWidget = top->GetWidget();
    CJImageButton* featuredWidget = featured->GetWidget();
    // The widgets stay on screen after the actions go, so their clicks must reach nothing.
    GetKelvaneState().DeleteSessionObjects();
    // Clicks before the next tick reach no deleted action (the sanitizer build would see one).
    topWidget->Click();
    featuredWidget->Click();
    // Neither click switches pages.
    EXPECT_EQ(CurrentPageName(), "Front Page");
    Tick();
}

TEST_F(CatalogueScreensTest, TheGameListsRowsGoWithTheSessionsActions) {
    ShowLayout("Game List");
    FillReferralLists(0);
    auto* list = window->FindControlAs<CFormReferralApplicationListControl>("Application List");
    ASSERT_EQ(list->GetRowWindows().size(), 9u);
    CJWindow* more = list->GetRowWindows()[1];
    // Deleting the session's objects also clears the list's row windows, hiding and disabling each
    // one at once.
    GetKelvaneState().DeleteSessionObjects();
    EXPECT_TRUE(list->GetRowWindows().empty());
    EXPECT_FALSE(more->IsVisible());
    EXPECT_FALSE(more->IsEnabled());
    Tick();
}
