// A menu session over the generated data: the layout form loads with every page and control the
// catalogue and the front end look up, every page draws at the design size and at 800 x 600, the
// game pages and the featured game keep their texts apart at every menu size, button labels keep off
// their borders, a game list without a bar fills its width and the download's progress bar shows its
// bar.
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
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/toolkit/controls/CJImageButton.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/frontend/catalogue/CFormReferralFilterListControl.h"
#include "storefront/frontend/catalogue/CReferralRadioList.h"
#include "storefront/frontend/catalogue/CReferralGridControl.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/controls/CJStaticText.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

namespace fs = std::filesystem;
using namespace sfgen_test;

namespace {

// The pages the catalogue and the front end switch to by name.
const char* const kPages[] = {
    "Front Page",       "Game List",      "Game Info",   "LastUpdateFailed", "PerformingKelvaneUpdate",
    "PerformingKelvaneUpdateFullScreen", "UpToDate", "UpdateDownloadFailed", "UpdateNotStored", "UpdateRefused",
    "UpdateTooLarge",   "CatalogueUpdated",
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

    // The grey level of a drawn pixel (0 black, 255 white).
    static int Grey(const std::vector<uint32_t>& frame, int32_t w, int32_t x, int32_t y)
    {
        const uint32_t p = frame[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        const int b = static_cast<int>(p & 255), g = static_cast<int>((p >> 8) & 255), r = static_cast<int>((p >> 16) & 255);
        return (r * 299 + g * 587 + b * 114) / 1000;
    }

    // The runs of rows inside a rectangle that hold a pixel darker than `dark`: text lines that
    // touch make one run. Each run is [first row, last row].
    static std::vector<std::pair<int32_t, int32_t>> InkRuns(const std::vector<uint32_t>& frame, int32_t w, const Rect& r,
                                                           int dark)
    {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (int32_t y = r.y1; y < r.y2; ++y) {
            bool ink = false;
            for (int32_t x = r.x1; x < r.x2 && !ink; ++x) ink = Grey(frame, w, x, y) < dark;
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == y - 1)
                runs.back().second = y;
            else
                runs.push_back({y, y});
        }
        return runs;
    }

    // A button's label stays off its two-pixel borders, its descenders and shortcut mark included.
    static void ExpectLabelClearOfBorders(const std::vector<uint32_t>& frame, int32_t w, const CJButton* button,
                                          const std::string& where)
    {
        const Rect& r = button->GetScreenRect();
        const auto runs = InkRuns(frame, w, Rect{r.x1 + 4, r.y1, r.x2 - 4, r.y2}, 90);
        ASSERT_FALSE(runs.empty()) << where;
        EXPECT_GE(runs.front().first, r.y1 + 2) << where;
        EXPECT_LE(runs.back().second, r.y2 - 4) << where;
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

namespace {

int LineCount(const CRefString& text)
{
    int lines = 1;
    for (uint32_t i = 0; i < text.Length(); ++i) lines += text.GetAt(i) == u'\n' ? 1 : 0;
    return lines;
}

}  // namespace

TEST_F(GeneratedLibrarySession, EveryGamePageKeepsItsTextsApartAtEveryMenuSize)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{1024, 768}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr);
        for (int32_t id = 1001; id <= 1012; ++id) {
            FillGameInfoPage(id);
            window->SwitchToPage(CRefString("Game Info"));
            const std::vector<uint32_t> frame = DrawFrame(size.w, size.h);
            const std::string where = std::to_string(id) + " at " + std::to_string(size.w);
            auto text = [&](const char* name) -> CJStaticText* {
                auto* control = window->FindControlAs<CFormStaticControl>(CRefString(name));
                return control ? control->GetWidget() : nullptr;
            };
            auto button = [&](const char* name) -> CJButton* {
                auto* control = window->FindControlAs<CFormButtonControl>(CRefString(name));
                return control ? control->GetWidget() : nullptr;
            };
            for (const char* name : {"Application Title2", "Application Description", "Price Label", "Price",
                                     "Download Size Label", "Download Size", "Requirements Label", "Requirements"})
                ASSERT_NE(text(name), nullptr) << name;
            // A value starts where its label's spacing ends, never inside its text.
            EXPECT_LE(text("Price Label")->GetScreenRect().x2, text("Price")->GetScreenRect().x1) << where;
            EXPECT_LE(text("Download Size Label")->GetScreenRect().x2, text("Download Size")->GetScreenRect().x1) << where;
            // Down the right-hand column every line of text stands apart from the next: the title, each
            // line of the description, the two label rows, the requirements' label and lines.
            const Rect& title = text("Application Title2")->GetScreenRect();
            ASSERT_NE(button("GameInfoDownloadButton"), nullptr);
            // (The buttons' outline stands a pixel above them.)
            const Rect column{title.x1, title.y1, size.w * 976 / 1024, button("GameInfoDownloadButton")->GetScreenRect().y1 - 2};
            const int lines = 1 + LineCount(text("Application Description")->GetTextString()) + 3 +
                              LineCount(text("Requirements")->GetTextString());
            EXPECT_EQ(InkRuns(frame, size.w, column, 160).size(), static_cast<size_t>(lines)) << where;
            // A button's label stays off its two-pixel borders.
            for (const char* name : {"GameInfoDownloadButton", "GameInfoWebPageButton", "Back Button"}) {
                ASSERT_NE(button(name), nullptr) << name;
                ExpectLabelClearOfBorders(frame, size.w, button(name), std::string(name) + ", " + where);
            }
        }
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }
}

TEST_F(GeneratedLibrarySession, AGameListWithoutAScrollBarFillsItsWholeWidth)
{
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
    CFormWindow* window = GetFormWindow();
    ASSERT_NE(window, nullptr);
    window->SwitchToPage(CRefString("Game List"));
    auto* list = window->FindControlAs<CFormReferralApplicationListControl>(CRefString("Application List"));
    ASSERT_NE(list, nullptr);
    // All twelve games need the bar; the last filter's three do not.
    FillReferralLists(0);
    CReferralGridControl* grid = list->GetWidget();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->GetScrollBar(), nullptr);
    DrawFrame(1024, 768);
    FillReferralLists(4);
    ASSERT_EQ(grid->GetScrollBar(), nullptr);
    const std::vector<uint32_t> frame = DrawFrame(1024, 768);
    // The selected first row is white across the strip the bar held.
    const Rect& r = grid->GetScreenRect();
    const int32_t y = r.y1 + grid->GetRowHeight() / 2;
    for (int32_t x = r.x2 - GetScrollBarThickness(); x < r.x2 - 1; ++x)
        EXPECT_EQ(frame[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)] & 0xFFFFFFu, 0xFFFFFFu) << "x " << x;
}

TEST_F(GeneratedLibrarySession, TheGameListsButtonLabelsKeepOffTheirBordersAtEveryMenuSize)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{1024, 768}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr);
        window->SwitchToPage(CRefString("Game List"));
        FillReferralLists(4);
        const std::vector<uint32_t> frame = DrawFrame(size.w, size.h);
        auto* filters = window->FindControlAs<CFormReferralFilterListControl>(CRefString("Filter List"));
        auto* games = window->FindControlAs<CFormReferralApplicationListControl>(CRefString("Application List"));
        ASSERT_TRUE(filters && filters->GetWidget() && games && games->GetWidget());
        // The filter entries, then each row's two buttons.
        int buttons = 0;
        for (CJWindow* parent : {static_cast<CJWindow*>(filters->GetWidget()), static_cast<CJWindow*>(games->GetWidget())})
            for (CJWindow* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
                if (auto* b = dynamic_cast<CJButton*>(child); b && !b->GetTextString().IsEmpty() && b->IsVisible()) {
                    ExpectLabelClearOfBorders(frame, size.w, b,
                                              std::string(b->GetTextString().c_str()) + " at " + std::to_string(size.w));
                    ++buttons;
                }
        EXPECT_EQ(buttons, 5 + 3 * 2) << size.w;
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }
}

TEST_F(GeneratedLibrarySession, TheFeaturedGamesTextStandsClearOfItsButtonsAtEveryMenuSize)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{1024, 768}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr);
        const std::vector<uint32_t> frame = DrawFrame(size.w, size.h);
        const std::string where = "at " + std::to_string(size.w);
        auto* name = window->FindControlAs<CFormStaticControl>(CRefString("Featured Name"));
        auto* text = window->FindControlAs<CFormStaticControl>(CRefString("Featured Description"));
        auto* more = window->FindControlAs<CFormButtonControl>(CRefString("FeaturedApplicationMoreInfoButton"));
        auto* web = window->FindControlAs<CFormButtonControl>(CRefString("Featured Web Page Button"));
        ASSERT_TRUE(name && name->GetWidget() && text && text->GetWidget() && more && more->GetWidget() && web &&
                    web->GetWidget());
        // The name and each line of the description stand apart, above the buttons' outline.
        const Rect& top = name->GetWidget()->GetScreenRect();
        const Rect& buttons = more->GetWidget()->GetScreenRect();
        const Rect block{top.x1, top.y1, text->GetWidget()->GetScreenRect().x2, buttons.y1 - 2};
        EXPECT_EQ(InkRuns(frame, size.w, block, 160).size(),
                  static_cast<size_t>(1 + LineCount(text->GetWidget()->GetTextString())))
            << where;
        EXPECT_LE(text->GetWidget()->GetScreenRect().y2, buttons.y1) << where;
        EXPECT_LE(buttons.y2, web->GetWidget()->GetScreenRect().y1) << where;
        for (CFormButtonControl* b : {more, web}) ExpectLabelClearOfBorders(frame, size.w, b->GetWidget(), where);
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }
}

// At every menu size: the footer's buttons stand clear of the page's bottom edge, the front page's
// column headings clear of what stands under them, and each kind's radio mark beside its entry's
// label (level with it, a gap before the button) on the game list.
TEST_F(GeneratedLibrarySession, HeadingsFootersAndRadioMarksKeepTheirDistanceAtEveryMenuSize)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{1024, 768}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
        const std::string where = "at " + std::to_string(size.w);
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr);
        DrawFrame(size.w, size.h);
        auto widget = [&](const char* name) -> CJWindow* {
            const CRefString n(name);
            if (auto* b = window->FindControlAs<CFormButtonControl>(n)) return b->GetWidget();
            if (auto* t = window->FindControlAs<CFormStaticControl>(n)) return t->GetWidget();
            if (auto* i = window->FindControlAs<CFormImageButtonControl>(n)) return i->GetWidget();
            return nullptr;
        };
        for (const char* name : {"Browse Button", "Update Button", "Service Site Button", "Return To Game Button"}) {
            ASSERT_NE(widget(name), nullptr) << name;
            EXPECT_GE(size.h - widget(name)->GetScreenRect().y2, 4) << name << " " << where;
        }
        for (auto [heading, first] : {std::pair{"Top Label", "TopGame1Button"}, std::pair{"Other Label", "OtherGame1ImageButton"},
                                      std::pair{"Featured Label", "FeaturedApplicationImageButton"}}) {
            ASSERT_TRUE(widget(heading) && widget(first)) << heading;
            EXPECT_LT(widget(heading)->GetScreenRect().y2, widget(first)->GetScreenRect().y1) << heading << " " << where;
        }
        EXPECT_LT(widget("FeaturedApplicationImageButton")->GetScreenRect().y2, widget("Featured Name")->GetScreenRect().y1)
            << where;
        window->SwitchToPage(CRefString("Game List"));
        FillReferralLists(0);
        const std::vector<uint32_t> frame = DrawFrame(size.w, size.h);
        auto* filters = window->FindControlAs<CFormReferralFilterListControl>(CRefString("Filter List"));
        ASSERT_TRUE(filters && filters->GetWidget());
        const CReferralRadioList* radio = filters->GetWidget();
        ASSERT_GT(radio->GetEntryCount(), 1u);
        for (uint32_t i = 0; i < radio->GetEntryCount(); ++i) {
            const Rect& entry = radio->GetEntry(i)->GetScreenRect();
            const int32_t middle = (entry.y1 + entry.y2) / 2;
            // The mark's dark ring on the label's line, left of the button's outline (the pixel before
            // its rectangle) with a pixel of the page between.
            int32_t rightmost = -1;
            for (int32_t x = radio->GetScreenRect().x1; x < entry.x1 - 1; ++x)
                if (Grey(frame, size.w, x, middle) < 100) rightmost = x;
            EXPECT_GE(rightmost, 0) << "entry " << i << " " << where << ": no mark level with the label";
            EXPECT_LT(rightmost, entry.x1 - 2) << "entry " << i << " " << where;
        }
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }
}

}  // namespace

// The download page's bar as its control makes it, over the page's light background at each menu
// size: empty, its inside still stands out from the page in a band of rows (not only its top edge);
// half way, the fill shows in such a band on its left.
TEST_F(GeneratedLibrarySession, TheDownloadProgressBarReadsAsABarOnItsLightPageAtEveryMenuSize)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{1024, 768}, {800, 600}, {640, 480}};
    const CColour page(236, 242, 248, 255);  // the light pages' background
    const struct {
        const char* name;
        int ticks;
        int column;  // in quarters of the bar's width
    } looks[] = {{"empty", 0, 3}, {"half way, its fill", 50, 1}, {"half way, the rest", 50, 3}};
    for (const auto& size : sizes) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, size.w, size.h);
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr) << size.w;
        auto* control = window->FindControlAs<CFormProgressBarControl>(CRefString("Download Progress"));
        ASSERT_NE(control, nullptr) << size.w;
        CJWindow* parent = window->GetCurrentPage() ? window->GetCurrentPage()->GetWidget() : nullptr;
        ASSERT_NE(parent, nullptr) << size.w;
        ASSERT_NE(control->Create(parent, parent, nullptr), nullptr) << size.w;
        for (const auto& look : looks) {
            const std::string where = std::string(look.name) + " at " + std::to_string(size.w);
            control->Reset();
            for (int i = 0; i < look.ticks; ++i) control->Tick();
            CJProgressBar* bar = control->GetWidget();
            ASSERT_NE(bar, nullptr) << where;
            const int32_t w = bar->GetWidth(), h = bar->GetHeight();
            ASSERT_GT(w, 8) << where;
            ASSERT_GT(h, 4) << where;
            CFrame frame;
            frame.Create(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 16);
            CColour behind = page;
            frame.FillRect(Rect{0, 0, w, h}, behind);
            bar->Draw(frame);
            // Grey levels of the 5-6-5 pixels drawn.
            auto grey = [&frame](int32_t x, int32_t y) {
                const uint32_t p = frame.GetPixel(x, y);
                const int r = static_cast<int>((p >> 11) & 31) * 255 / 31, g = static_cast<int>((p >> 5) & 63) * 255 / 63,
                          b = static_cast<int>(p & 31) * 255 / 31;
                return (r * 299 + g * 587 + b * 114) / 1000;
            };
            const int pageGrey = grey(0, 0);
            int rows = 0;
            for (int32_t y = 0; y < h; ++y) rows += grey(w * look.column / 4, y) < pageGrey - 30 ? 1 : 0;
            EXPECT_GE(rows, 4) << where << ": " << rows << " of " << h << " rows stand out from the page";
        }
        control->DestroyWidget();
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
    }
}
