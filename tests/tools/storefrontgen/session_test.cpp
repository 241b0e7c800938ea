// A menu session over the generated data: the layout form loads with every page and control the
// catalogue and the front end look up, and every page draws at the design size and at 800 x 600.
// The frames drawn are written to storefront-review/ in the build folder for review.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FrameFiles.h"
#include "GeneratedLibrary_helpers.h"
#include "api/OmbriskApi.h"
#include "storefront/forms/CFormControl.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CResourceListRegistry.h"

namespace fs = std::filesystem;
using namespace sfgen_test;

namespace {

// The pages the catalogue and the front end switch to by name.
const char* const kPages[] = {
    "Front Page",       "Game List",      "Game Info",   "LastUpdateFailed", "PerformingKelvaneUpdate",
    "PerformingKelvaneUpdateFullScreen", "UpToDate", "UpdateDownloadFailed",
};

// Every control the catalogue's actions and the front end find by name.
std::vector<std::string> NamedControls()
{
    std::vector<std::string> names = {
        "FeaturedApplicationImageButton", "FeaturedApplicationMoreInfoButton", "Filter List", "Application List",
        "Application Image", "Developer Image", "ESRB Image", "Developer Information", "Requirements",
        "Application Title", "Application Title2", "Application Description", "Download Size", "Price",
        "GameInfoDownloadButton", "GameInfoWebPageButton", "Return To Game Button", "Download Update",
        "Update Download", "Download Status", "Download Progress",
    };
    for (int i = 1; i <= 5; ++i) names.push_back("OtherGame" + std::to_string(i) + "ImageButton");
    for (int i = 1; i <= 10; ++i) names.push_back("TopGame" + std::to_string(i) + "Button");
    return names;
}

class GeneratedLibrarySession : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = std::make_unique<LibraryFolder>();
        SetDisplayBitDepth(16);
        // As the library's start-up does: the lists are made, then every list looks in its folder anew.
        MakeCatalogueLists();
        library_->MountPacks();
        CKelvaneState& s = GetKelvaneState();
        s.SetInitialised(true);
        s.SetLibVersion(OM_LIB_VERSION);
        s.SetApplication(1, "Pelmo", 9.99f, 1, 1);
        s.SetFirstSetUpPending(true);
    }
    void TearDown() override
    {
        ReleaseMenuSession();
        CKelvaneState& s = GetKelvaneState();
        s.SetSessionActive(false);
        s.SetInitialised(false);
        library_.reset();
    }

    std::vector<uint32_t> DrawFrame(int32_t w, int32_t h)
    {
        std::vector<uint32_t> buffer(static_cast<size_t>(w) * h, 0xDEADBEEFu);
        DrawMenuFrame(buffer.data(), w * 4, OM_BUFFER_MODE_32BIT, 0, true, false);
        return buffer;
    }

    static void SaveForReview(const std::vector<uint32_t>& pixels, int32_t w, int32_t h, const std::string& name)
    {
        std::vector<uint8_t> bgra(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            std::memcpy(&bgra[i * 4], &pixels[i], 4);
            bgra[i * 4 + 3] = 255;
        }
        std::unique_ptr<CFrame> frame(sfgen::MakeFrame32(bgra, static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
        std::string why;
        const std::string folder = std::string(PELMO_BINARY_DIR) + "/storefront-review/" + std::to_string(w) + "x" +
                                   std::to_string(h);
        fs::create_directories(folder);
        EXPECT_TRUE(sfgen::WriteTgaFile(folder + "/" + name + ".tga", *frame, why)) << why;
    }

    static size_t Distinct(const std::vector<uint32_t>& pixels)
    {
        std::set<uint32_t> seen;
        for (uint32_t p : pixels) seen.insert(p & 0xFFFFFFu);
        return seen.size();
    }

    std::unique_ptr<LibraryFolder> library_;
};

TEST_F(GeneratedLibrarySession, TheLayoutFormHoldsEveryNamedPageAndControl)
{
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
    CFormWindow* window = GetFormWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetCurrentPage(), nullptr);
    EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Front Page");
    for (const char* page : kPages) EXPECT_NE(window->FindControl(CRefString(page)), nullptr) << page;
    for (const std::string& name : NamedControls()) EXPECT_NE(window->FindControl(CRefString(name.c_str())), nullptr) << name;
    CRefString featured("<%FeaturedApplicationName%>|<%FeaturedApplicationDescriptionShort%>|<%URLRoot%>");
    window->ApplySubstitutions(featured);
    EXPECT_STREQ(featured.c_str(), "Starloom|Weave threads of starlight into constellations on a loom the size of the sky.|http://127.0.0.1:8642");
    // Every substitution token in the form has a value: none is left after the session's table.
    CRefString text(ReadBytes("Resources/OMReferralLayout.guiform.txt").c_str());
    window->ApplySubstitutions(text);
    std::string rest = text.c_str();
    // The catalogue fills this one per game when it builds a link.
    for (size_t at = rest.find("<%ChosenApplicationID%>"); at != std::string::npos; at = rest.find("<%ChosenApplicationID%>"))
        rest.erase(at, 23);
    EXPECT_EQ(rest.find("<%"), std::string::npos) << rest.substr(rest.find("<%"), 60);
}

TEST_F(GeneratedLibrarySession, EveryPageDrawsAtTheDesignSizeAndAt800x600)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{1024, 768}, {800, 600}};
    for (const auto& size : sizes) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr);
        for (const char* page : kPages) {
            // The game page shows the featured game, as its "More Info" button would.
            if (std::string(page) == "Game Info") FillGameInfoPage(1007);
            window->SwitchToPage(CRefString(page));
            const std::vector<uint32_t> frame = DrawFrame(size.w, size.h);
            EXPECT_GT(Distinct(frame), 64u) << page << " at " << size.w;
            SaveForReview(frame, size.w, size.h, page);
        }
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }
}

}  // namespace
