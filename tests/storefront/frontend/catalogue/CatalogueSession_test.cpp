// The catalogue screens inside a real menu session: the session's start fills the front page and
// the lists, the game list page shows the first subset, and the session's end frees the actions
// the screens made while their windows close.
#include <gtest/gtest.h>

#include <filesystem>

#include "api/OmbriskApi.h"
#include "storefront/core/files/DataRoot.h"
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
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CResourceListRegistry.h"

namespace fs = std::filesystem;

namespace {

// The menu tests' small library (fonts, skin "Plain", version) with the catalogue fixture's
// records, skin and form standing in for the layout "OMReferralLayout".
class CatalogueSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::current_path() / "scratch" / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path inputs(PELMO_TEST_INPUTS);
        fs::copy(inputs / "menu_library", folder_, fs::copy_options::recursive);
        fs::remove(folder_ / "Resources" / "Marble.gameinfo.txt");
        fs::copy(inputs / "screens" / "Resources", folder_ / "Resources",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(inputs / "screens" / "referral.guiform.txt", folder_ / "Resources" / "OMReferralLayout.guiform.txt",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(PELMO_TEXT_FACE, folder_ / "Resources" / "!default.ttf");
        previous_ = fs::current_path();
        fs::current_path(folder_);
        previousDepth_ = GetDisplayBitDepth();
        SetDisplayBitDepth(16);
        MakeCatalogueLists();
        GetResourceListRegistry().RelocateAll();
        CKelvaneState& s = GetKelvaneState();
        s.SetInitialised(true);
        s.SetLibVersion(OM_LIB_VERSION);
        s.SetApplication(42, "Catalogue Test", 1.0f, 7, 7);
        s.SetFirstSetUpPending(true);
    }
    void TearDown() override {
        ReleaseMenuSession();
        CKelvaneState& s = GetKelvaneState();
        s.DeleteSessionObjects();
        s.SetSessionActive(false);
        s.SetInitialised(false);
        SetDisplayBitDepth(previousDepth_);
        fs::current_path(previous_);
        GetResourceListRegistry().RelocateAll();
    }

    fs::path folder_;
    fs::path previous_;
    uint32_t previousDepth_ = 0;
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
