// The catalogue screens filled from the data set the build authors: every game of every filter has
// a row, every top game a name, every picture and link what it needs.
#include "CatalogueScreensFixture.h"

#include <filesystem>
#include <string>

#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/frontend/catalogue/CReferralGridControl.h"
#include "storefront/frontend/catalogue/CReferralRadioList.h"
#include "storefront/frontend/catalogue/CFormReferralFilterListControl.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJImageButton.h"
#include "storefront/toolkit/theme/CSkinManager.h"

namespace fs = std::filesystem;

namespace {

// Replaces the fixture's game records, layout and manager data with the generated data set, while
// the form stays the fixture's. The tests are skipped when no data set path is compiled in, or
// when its layout file is absent.
class DataSetScreensTest : public CatalogueScreensTest {
public:
    void SetUp() override {
        CatalogueScreensTest::SetUp();
#ifdef PELMO_GENERATED_LIBRARY
        // Without this macro m_Data stays empty, and the check below skips the test.
        m_Data = fs::path(PELMO_GENERATED_LIBRARY) / "Resources";
#endif
        // GTEST_SKIP only returns from SetUp, so any subclass must check IsSkipped itself before
        // it goes on.
        if (m_Data.empty() || !fs::exists(m_Data / "Main.applicationlist.txt")) GTEST_SKIP() << "no generated data set";
        // The data set's records take the place of the fixture's; the form stays the fixture's.
        for (const auto& entry : fs::directory_iterator("Resources"))
            if (entry.path().string().find(".gameinfo.txt") != std::string::npos) fs::remove(entry.path());
        fs::copy(m_Data / "Games", "Resources/Games", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* file : {"Main.applicationlist.txt", "OMManagerData.managerinfo.txt"})
            fs::copy_file(m_Data / file, fs::path("Resources") / file, fs::copy_options::overwrite_existing);
        // Without a rescan the lists would keep the fixture records they read in the base SetUp.
        RescanCatalogue();
    }
    // A frame counts as present when a .tga file of that name lies directly in the data set's
    // Resources folder.
    bool DataHasFrame(const CRefString& name) const { return fs::exists(m_Data / (std::string(name.c_str()) + ".tga")); }

private:
    fs::path m_Data;
};

// For each subset the test checks three things. The filter list needs one entry per subset, with a
// non-empty label. Filling the lists with that subset's index must then show exactly one row per
// game.
TEST_F(DataSetScreensTest, EveryFilterShowsOneRowPerGameAndEveryEntryIsNamed) {
    const CKelvaneApplicationList* main = GetMainApplicationList();
    ASSERT_NE(main, nullptr);
    ASSERT_GT(main->GetSubsetCount(), 1u);
    ShowLayout("Game List");
    auto* filters = window->FindControlAs<CFormReferralFilterListControl>("Filter List");
    auto* games = window->FindControlAs<CFormReferralApplicationListControl>("Application List");
    ASSERT_EQ(filters->GetWidget()->GetEntryCount(), main->GetSubsetCount());
    for (uint32_t s = 0; s < main->GetSubsetCount(); ++s) {
        const CKelvaneApplicationSubset* subset = main->GetSubset(s);
        ASSERT_NE(subset, nullptr) << s;
        // The toolkit reads "&" in a label as the shortcut mark, so only the label's presence is checked.
        EXPECT_TRUE(subset->GetSubsetDisplayName().HasText()) << s;
        // The label text may differ from the subset name, so the test only requires that its first
        // character is not the terminator.
        EXPECT_NE(filters->GetWidget()->GetEntry(s)->GetText()[0], '\0') << s;
        // The game list is refilled for subset s before its rows are counted.
        FillReferralLists(s);
        EXPECT_EQ(games->GetWidget()->GetShownRows().size(), subset->GetApplicationCount())
            << subset->GetSubsetDisplayName().c_str();
    }
}

// Buttons the form lacks among TopGame1 to TopGame10 are skipped. Each button present must carry a
// real name rather than the "<NAME MISSING>" label. The featured button and two of the other-game
// buttons must name pictures the data set holds.
TEST_F(DataSetScreensTest, TheFrontPageNamesEveryTopGameAndShowsPicturesTheDataHas) {
    ShowLayout();
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "TopGame" + std::to_string(i) + "Button";
        auto* button = window->FindControlAs<CFormButtonControl>(name.c_str());
        if (!button) continue;
        EXPECT_EQ(std::string(button->GetButtonText().c_str()).find("<NAME MISSING>"), std::string::npos) << name;
    }
    for (const char* name : {"FeaturedApplicationImageButton", "OtherGame1ImageButton", "OtherGame5ImageButton"}) {
        const std::string image = PropertyText(name, "Default Image Name");
        EXPECT_TRUE(DataHasFrame(image.c_str())) << name << ": " << image;
    }
}

// Refills the Game Info page for every record, and there must be at least 12. Each record needs
// its title, price and size texts, its three pictures in the data set, and a download link for its
// own ID.
TEST_F(DataSetScreensTest, EveryGamePageHasItsTextsPicturesAndLinks) {
    ShowLayout("Game Info");
    CGameInformationList& catalogue = GetGameInformationFiles();
    ASSERT_GE(catalogue.GetCount(), 12u);
    for (uint32_t i = 0; i < catalogue.GetCount(); ++i) {
        const CKelvaneApplicationInformation* game = catalogue.GetRecord(i);
        ASSERT_NE(game, nullptr) << i;
        const std::string id = std::to_string(game->GetApplicationID());
        FillGameInfoPage(game->GetApplicationID());
        EXPECT_FALSE(StaticText("Application Title").empty()) << id;
        EXPECT_FALSE(StaticText("Price").empty()) << id;
        EXPECT_FALSE(StaticText("Download Size").empty()) << id;
        for (const char* picture : {"Application Image", "Developer Image", "ESRB Image"})
            EXPECT_TRUE(DataHasFrame(PictureName(picture).c_str())) << id << " " << picture;
        auto* download = window->FindControlAs<CFormButtonControl>("GameInfoDownloadButton");
        const std::string link = WebLink(download->GetCurrentAction());
        // rfind with position 0 tests only for a prefix, so the link must start with "http".
        EXPECT_EQ(link.rfind("http", 0), 0u) << link;
        EXPECT_NE(link.find("/games/" + id + "/"), std::string::npos) << link;
        // A "<%" left in the link means a substitution was not replaced.
        EXPECT_EQ(link.find("<%"), std::string::npos) << link;
    }
}

}  // namespace

namespace {

// The data set's own layout form over its records: the names the screens fill are the form's.
class DataSetLayoutTest : public DataSetScreensTest {
public:
    // Returns early when the base rig skipped. Skins name their fonts in the font library, so the
    // skin and font files are copied and the font library is relocated before the skin manager
    // reads the skins. The data set's own form is copied under Kelvane for LoadForm.
    void SetUp() override {
        DataSetScreensTest::SetUp();
        if (IsSkipped()) return;
        const fs::path data = fs::path(PELMO_GENERATED_LIBRARY) / "Resources";
        // Skins name their fonts in the font library, so the font objects come along.
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() == ".JWindowSkin" || file.find(".font.txt") != std::string::npos)
                fs::copy_file(entry.path(), fs::path("Resources") / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        }
        GetFontLibrary().SetLocation(nullptr, "Resources", 0);
        fs::copy_file(data / "OMReferralLayout.guiform.txt", "Kelvane/OMReferralLayout.guiform.txt",
                      fs::copy_options::overwrite_existing);
        GetSkinManager().SetLocation("Skin Themes", "Resources", 0);
    }
    // The fonts are cleared before the base teardown clears the skins and lists.
    void TearDown() override {
        GetFontLibrary().ClearEntries();
        DataSetScreensTest::TearDown();
    }
};

// Loads the data set's form and follows it end to end. The front page's first top button must read
// "1. &name&", and the featured picture name is the featured ID plus "L". Running the button's
// action opens Game Info for that game. The Game List page is then filled with subset 1 and drawn
// once.
TEST_F(DataSetLayoutTest, TheLayoutsControlsTakeTheCataloguesGames) {
    window->ClosePages();
    ASSERT_TRUE(window->LoadForm("OMReferralLayout", ""));
    ASSERT_EQ(CurrentPageName(), "Front Page");
    const CKelvaneApplicationList* main = GetMainApplicationList();
    ASSERT_NE(main, nullptr);
    const CKelvaneApplicationInformation* first = FindApplicationInformation(main->GetTopApplicationID(0));
    ASSERT_NE(first, nullptr);
    auto* top = window->FindControlAs<CFormButtonControl>("TopGame1Button");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(std::string(top->GetButtonText().c_str()), std::string("1. &") + first->GetGameDisplayName().c_str() + "&");
    EXPECT_EQ(PropertyText("FeaturedApplicationImageButton", "Default Image Name"),
              std::to_string(main->GetFeaturedApplicationID()) + "L");

    top->GetCurrentAction()->Execute();
    ASSERT_EQ(CurrentPageName(), "Game Info");
    EXPECT_EQ(StaticText("Application Title"), first->GetGameDisplayName().c_str());
    EXPECT_EQ(StaticText("Price"), first->GetPrice().c_str());
    auto* download = window->FindControlAs<CFormButtonControl>("GameInfoDownloadButton");
    ASSERT_NE(download, nullptr);
    EXPECT_NE(WebLink(download->GetCurrentAction()).find("/games/" + std::to_string(first->GetApplicationID()) + "/"),
              std::string::npos);

    window->SwitchToPage("Game List");
    FillReferralLists(1);
    auto* games = window->FindControlAs<CFormReferralApplicationListControl>("Application List");
    ASSERT_NE(games, nullptr);
    ASSERT_NE(games->GetWidget(), nullptr);
    EXPECT_EQ(games->GetWidget()->GetShownRows().size(), main->GetSubset(1)->GetApplicationCount());
    screen->Draw(*surface);
}

TEST_F(DataSetLayoutTest, TheFeaturedPictureTakesTheSizeItsButtonAsksFor) {
    const CKelvaneApplicationList* main = GetMainApplicationList();
    ASSERT_NE(main, nullptr);
    const std::string featured = std::to_string(main->GetFeaturedApplicationID()) + "L";
    AddLibraryFrame("!None", 8, 8);
    AddLibraryFrame(featured.c_str(), 200, 150);
    window->ClosePages();
    ASSERT_TRUE(window->LoadForm("OMReferralLayout", ""));
    auto* button = window->FindControlAs<CFormImageButtonControl>("FeaturedApplicationImageButton");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetWidget(), nullptr);
    EXPECT_EQ(PropertyText("FeaturedApplicationImageButton", "Default Image Name"), featured);
    EXPECT_EQ(button->GetWidget()->GetWidth(), 300);
    EXPECT_EQ(button->GetWidget()->GetHeight(), 225);
    const CFrameInterface* shown = button->GetRescaledImage(CFormImageButtonControl::kDefault);
    ASSERT_NE(shown, nullptr) << "the game's 200 x 150 picture is fitted to the button";
    EXPECT_EQ(shown->GetWidth(), 300u);
    EXPECT_EQ(shown->GetHeight(), 225u);
}

}  // namespace
