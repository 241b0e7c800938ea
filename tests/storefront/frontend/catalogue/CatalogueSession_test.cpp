// The catalogue screens inside a real menu session: the session's start fills the front page and
// the lists, the game list page shows the first subset, and the session's end frees the actions
// the screens made while their windows close.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "api/OmbriskApi.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/frontend/catalogue/CFormReferralFilterListControl.h"
#include "storefront/frontend/catalogue/CReferralGridControl.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

// The menu tests' small library (fonts, skin "Plain", version) with the catalogue fixture's
// records, skin and form standing in for the layout "OMReferralLayout".
class CatalogueSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path inputs(PELMO_TEST_INPUTS);
        folder_ = std::make_unique<MenuLibraryFolder>(
            MenuLibraryFolder::ScratchForThisTest(), inputs / "menu_library", PELMO_TEXT_FACE,
            [&inputs](const fs::path& folder) {
                fs::remove(folder / "Resources" / "Marble.gameinfo.txt");
                fs::copy(inputs / "screens" / "Resources", folder / "Resources",
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
                fs::copy_file(inputs / "screens" / "referral.guiform.txt",
                              folder / "Resources" / "OMReferralLayout.guiform.txt", fs::copy_options::overwrite_existing);
            },
            MenuLibraryGame{42, "Catalogue Test", 1.0f});
    }
    void TearDown() override {
        ReleaseMenuSession();
        folder_.reset();
    }

    std::unique_ptr<MenuLibraryFolder> folder_;
};

TEST_F(CatalogueSessionTest, TheSessionFillsTheScreensAndItsEndFreesTheirActions) {
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
    CFormWindow* window = GetFormWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetCurrentPage(), nullptr);
    EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Front Page");
    auto* top = window->FindControlAs<CFormButtonControl>("TopGame1Button");
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->GetButtonText().c_str(), "1. &Three Towers&");
    EXPECT_GT(GetKelvaneState().GetSessionObjectCount(), 0u);

    window->SwitchToPage("Game List");
    auto* list = window->FindControlAs<CFormReferralApplicationListControl>("Application List");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetWidget(), nullptr);
    EXPECT_EQ(list->GetSubsetIndex(), 0u) << "the session filled the lists with subset 0";
    EXPECT_EQ(list->GetWidget()->GetShownRows(), (std::vector<int32_t>{1, 4, 0}));
    std::vector<uint32_t> buffer(1024 * 768);
    DrawMenuFrame(buffer.data(), 1024 * 4, OM_BUFFER_MODE_32BIT, 0, true, false);

    GetKelvaneState().EndMenuSession();
    EXPECT_EQ(GetKelvaneState().GetSessionObjectCount(), 0u);
    TickMenuDesktop(kMenuClosingTick);
    EXPECT_EQ(GetFormWindow(), nullptr);
}

}  // namespace
