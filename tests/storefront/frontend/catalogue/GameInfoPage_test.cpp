// The "Game Info" page filled from one catalogue record: images, texts shown as stored, and the
// download and web-page links built from the manager data.
#include "CatalogueScreensFixture.h"

#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueActions.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"

// FillGameInfoPage fills the "Game Info" page from the record of the given game id, here 3.
TEST_F(CatalogueScreensTest, TheGamePageShowsEveryFieldOfTheRecordAsStored) {
    ShowLayout("Game Info");
    FillGameInfoPage(3);
    const struct {
        const char* control;
        std::string shown;
        const char* expected;
    } cases[] = {
        {"Application Image", PictureName("Application Image"), "three_big"},
        {"Developer Image", PictureName("Developer Image"), "dev_logo"},
        {"ESRB Image", PictureName("ESRB Image"), "rated_e"},
        {"Developer Information", StaticText("Developer Information"), "Made by Quiet Harbour."},
        {"Requirements", StaticText("Requirements"), "Any computer with a mouse."},
        {"Application Title", StaticText("Application Title"), "Three Towers"},
        {"Application Title2", StaticText("Application Title2"), "Three Towers"},
        {"Application Description", StaticText("Application Description"), "A calm puzzle of towers and tides."},
        {"Download Size", StaticText("Download Size"), "12.5 MB"},
        {"Price", StaticText("Price"), "$9.99"},
    };
    // Each value is compared with the text the record stores, with no formatting added.
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.control;
}

TEST_F(CatalogueScreensTest, PriceAndSizeAreShownAsTheRecordWritesThemEvenWhenAbsent) {
    ShowLayout("Game Info");
    const struct {
        int32_t id;
        const char* size;
        const char* price;
    } cases[] = {
        {7, "3 MB", "Free"},
        {11, "700 KB", "$4.50"},
        {5, "", ""},  // the record leaves "Price" out
    };
    // The ids are filled one after another on the same page, so the empty texts for game 5 show
    // that an absent field clears what game 11 left instead of keeping it.
    for (const auto& c : cases) {
        FillGameInfoPage(c.id);
        EXPECT_EQ(StaticText("Download Size"), c.size) << c.id;
        EXPECT_EQ(StaticText("Price"), c.price) << c.id;
    }
}

// The links are assembled from the manager data file's parts with substitutions applied and the
// chosen game's id placed in them: for game 11 the download link ends "go?download=11&from=42" and
// the web-page link "go?site=11".
TEST_F(CatalogueScreensTest, TheLinksJoinTheManagerPartsWithSubstitutionsAndTheChosenGame) {
    ShowLayout("Game Info");
    FillGameInfoPage(11);
    auto* download = window->FindControlAs<CFormButtonControl>("GameInfoDownloadButton");
    auto* site = window->FindControlAs<CFormButtonControl>("GameInfoWebPageButton");
    ASSERT_NE(download, nullptr);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(WebLink(download->GetCurrentAction()), "http://example.test/go?download=11&from=42");
    EXPECT_EQ(WebLink(site->GetCurrentAction()), "http://example.test/go?site=11");
    EXPECT_TRUE(GetKelvaneState().HoldsSessionObject(download->GetCurrentAction()))
        << "the links are freed with the session's other actions";
}

TEST_F(CatalogueScreensTest, WithoutManagerDataTheLinksHoldOnlyWhatSubstitutionGives) {
    // Without the manager data file the download link comes out empty, yet the button still gets
    // an action.
    RemoveCatalogueFile("OMManagerData.managerinfo.txt");
    ShowLayout("Game Info");
    FillGameInfoPage(3);
    auto* download = window->FindControlAs<CFormButtonControl>("GameInfoDownloadButton");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(WebLink(download->GetCurrentAction()), "");
    EXPECT_NE(download->GetCurrentAction(), nullptr);
}

TEST_F(CatalogueScreensTest, AnUnknownGameLeavesThePageAsItWas) {
    ShowLayout("Game Info");
    FillGameInfoPage(3);
    // Filling with an id that has no record changes nothing, so game 3's title and image remain.
    FillGameInfoPage(99);
    EXPECT_EQ(StaticText("Application Title"), "Three Towers");
    EXPECT_EQ(PictureName("Application Image"), "three_big");
}

TEST_F(CatalogueScreensTest, TheSelectActionFillsThePageWithItsGame) {
    ShowLayout("Game Info");
    CFormActionSelectCurrentGameOnGameInformationScreen action;
    // The action carries the id to display and fills the page only when run.
    action.SetApplicationIDToDisplay(7);
    EXPECT_TRUE(action.Execute());
    // Game 7 has two records, catalogue indexes 1 (Seven Seas) and 4 (Seven Seas Deluxe); the page
    // takes index 1.
    EXPECT_EQ(StaticText("Application Title"), "Seven Seas") << "the lower catalogue index of game 7";
}
