// A menu session built over a small data set and drawn through the frame routine with its real
// screen window: the layout form on the desktop, the first frame whole, sessions of one size
// sharing their surface, and the return action ending the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <memory>
#include <set>
#include <vector>

#include "api/OmbriskApi.h"
#include "platform/Pointer.h"
#include "platform/headless/HeadlessPointer.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

// A full frame of the design size, drawn and dropped.
void DrawMenuFrameForTest() {
    std::vector<uint32_t> buffer(1024 * 768, 0);
    DrawMenuFrame(buffer.data(), 1024 * 4, OM_BUFFER_MODE_32BIT, 0, true, false);
}

#ifdef PELMO_GENERATED_LIBRARY
// The generated data set's cursor sequences (pointer, text, finger) beside the small data set.
void CopyGeneratedCursors() {
    for (const char* name : {kMenuPointerSequence, kMenuTextSequence, kMenuFingerSequence}) {
        const fs::path generated = PELMO_GENERATED_LIBRARY;
        fs::copy_file(generated / "Resources" / name, fs::path("Resources") / name);
        fs::create_directories("Cache/Resources");
        fs::copy_file(generated / "Cache" / "Resources" / (std::string(name) + ".Sequence"),
                      fs::path("Cache/Resources") / (std::string(name) + ".Sequence"));
    }
}
#endif

class MenuSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<MenuLibraryFolder>(MenuLibraryFolder::ScratchForThisTest(),
                                                      fs::path(PELMO_TEST_INPUTS) / "menu_library", PELMO_TEXT_FACE);
    }
    void TearDown() override {
        ReleaseMenuSession();
        folder_.reset();
        CHostWindow::Instance().m_HostWindow = nullptr;
        platform::stopPointerSource();
    }

    // A full frame into a 32-bit buffer of the menu's size.
    std::vector<uint32_t> DrawFrame(int32_t w, int32_t h, uint16_t drawType = 0) {
        std::vector<uint32_t> buffer(static_cast<size_t>(w) * h, 0xDEADBEEFu);
        DrawMenuFrame(buffer.data(), w * 4, OM_BUFFER_MODE_32BIT, drawType, true, false);
        return buffer;
    }

    static size_t Distinct(const std::vector<uint32_t>& pixels) {
        std::set<uint32_t> seen;
        for (uint32_t p : pixels) seen.insert(p & 0xFFFFFFu);
        return seen.size();
    }

    std::unique_ptr<MenuLibraryFolder> folder_;
};

TEST_F(MenuSessionTest, TheLayoutFormIsShownOnADesktopOfTheScaledSize) {
    const struct {
        const char* name;
        int32_t w, h;
        int32_t surfaceW, surfaceH;
    } cases[] = {
        {"design size", 1024, 768, 1024, 768},
        {"smaller", 800, 600, 800, 600},
        {"wide", 1280, 720, 960, 720},
    };
    for (const auto& c : cases) {
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, c.w, c.h);
        CDirtyRectFrame* surface = MenuSurface::Instance().GetSurface();
        ASSERT_NE(surface, nullptr) << c.name;
        EXPECT_EQ(surface->GetWidth(), static_cast<uint32_t>(c.surfaceW)) << c.name;
        EXPECT_EQ(surface->GetHeight(), static_cast<uint32_t>(c.surfaceH)) << c.name;
        CFormWindow* window = GetFormWindow();
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->GetWidth(), c.surfaceW) << c.name;
        EXPECT_EQ(window->GetHeight(), c.surfaceH) << c.name;
        ASSERT_NE(window->GetCurrentPage(), nullptr) << c.name;
        EXPECT_EQ(window->GetSubstitutionCount(), 22u) << c.name;
        CRefString text("<%ApplicationName%> <%ApplicationPrice%> <%FeaturedApplicationName%> <%URLRoot%>");
        window->ApplySubstitutions(text);
        EXPECT_STREQ(text.c_str(), "Pelmo Glorpers $4.50 Marble Drift http://shop.example/") << c.name;
        EXPECT_TRUE(GetKelvaneState().IsSessionActive()) << c.name;
        EXPECT_FALSE(GetKelvaneState().IsFirstSetUpPending()) << c.name;
        const std::vector<uint32_t> frame = DrawFrame(c.w, c.h);
        EXPECT_GT(Distinct(frame), 8u) << c.name;
        // The background picture, scaled to the surface, shows where the page has no control; the
        // border beside a centred menu stays black.
        const int32_t offsetX = (c.w - c.surfaceW) / 2;
        const uint32_t background = frame[static_cast<size_t>(c.surfaceH / 2) * c.w + offsetX + c.surfaceW * 7 / 8];
        EXPECT_GT(background & 0xFF, 100u) << c.name;
        EXPECT_LT((background >> 16) & 0xFF, 40u) << c.name;
        if (offsetX > 0) {
            EXPECT_EQ(frame[static_cast<size_t>(c.surfaceH / 2) * c.w + offsetX / 2] & 0xFFFFFFu, 0u) << c.name;
        }
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
        EXPECT_EQ(GetFormWindow(), nullptr) << c.name;
    }
}

TEST_F(MenuSessionTest, ASessionOfTheSameSizeKeepsTheSurfaceAndDesktop) {
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 800, 600);
    CDirtyRectFrame* surface = MenuSurface::Instance().GetSurface();
    CScreenWindow* desktop = MenuSurface::Instance().GetDesktop();
    DrawFrame(800, 600);
    GetKelvaneState().EndMenuSession();
    TickMenuDesktop(kMenuClosingTick);
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 800, 600);
    EXPECT_EQ(MenuSurface::Instance().GetSurface(), surface);
    EXPECT_EQ(MenuSurface::Instance().GetDesktop(), desktop);
    // The new session's first frame is whole again.
    EXPECT_EQ(MenuSurface::Instance().GetFirstFrameBuffer(), nullptr);
    ASSERT_NE(GetFormWindow(), nullptr);
    EXPECT_EQ(GetFormWindow()->GetParent(), desktop);
}

TEST_F(MenuSessionTest, TheFirstFrameIsWholeEvenWhenAMinimalOneIsAskedFor) {
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
    const std::vector<uint32_t> first = DrawFrame(1024, 768, 1);
    const std::vector<RECT>* rects = MenuSurface::Instance().GetUpdateRects();
    ASSERT_NE(rects, nullptr);
    ASSERT_EQ(rects->size(), 1u);
    EXPECT_EQ((*rects)[0].right, 1024);
    EXPECT_EQ((*rects)[0].bottom, 768);
    // No byte of the fill pattern is left anywhere in the menu.
    for (uint32_t p : first) ASSERT_NE(p, 0xDEADBEEFu);
    // A later full frame of an unchanged menu draws the same picture.
    const std::vector<uint32_t> again = DrawFrame(1024, 768, 0);
    EXPECT_EQ(again, first);
}

TEST_F(MenuSessionTest, TheReturnButtonEndsTheSession) {
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
    DrawFrame(1024, 768);
    CMouseState& mouse = CMouseState::Instance();
    // The fixture's button stands at (400, 640), 224 wide.
    mouse.SetPosition(512, 650);
    DrawFrame(1024, 768);
    mouse.SetButtons(1);
    DrawFrame(1024, 768);
    mouse.SetButtons(0);
    DrawFrame(1024, 768);
    EXPECT_FALSE(GetKelvaneState().IsSessionActive());
    // The window closes at the desktop's next tick.
    TickMenuDesktop(kMenuClosingTick);
    EXPECT_EQ(GetFormWindow(), nullptr);
}

// The shown page closes when the session ends, however it ends: its exit action runs, as it does
// when another page replaces it.
TEST_F(MenuSessionTest, EndingTheSessionRunsTheShownPagesExitAction) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"return button",
         [] {
             CMouseState& mouse = CMouseState::Instance();
             mouse.SetPosition(512, 650);
             DrawMenuFrameForTest();
             mouse.SetButtons(1);
             DrawMenuFrameForTest();
             mouse.SetButtons(0);
             DrawMenuFrameForTest();
         }},
        {"window closed", [] { HandleMenuWindowMessage(nullptr, WM_CLOSE, 0, 0); }},
        {"ended directly", [] { GetKelvaneState().EndMenuSession(); }},
    };
    for (const auto& c : cases) {
        ReleaseMenuSession();
        folder_.reset();
        // The front page of the data set, with an exit action that clears the web-access flag.
        folder_ = std::make_unique<MenuLibraryFolder>(
            MenuLibraryFolder::ScratchForThisTest(), fs::path(PELMO_TEST_INPUTS) / "menu_library", PELMO_TEXT_FACE,
            [](const fs::path& folder) {
                const fs::path form = folder / "Resources" / "OMReferralLayout.guiform.txt";
                std::ifstream in(form, std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                in.close();
                const std::string anchor = "\t\t\tIs Modal Window=0";
                const size_t at = text.find(anchor);
                ASSERT_NE(at, std::string::npos);
                text.insert(at + anchor.size(),
                            "\r\n\t\t\tExit Action=CFormActionSetLastWebAccessSuccessFlagState\r\n\t\t\t{\r\n"
                            "\t\t\t\tNew State=0\r\n\t\t\t}");
                std::ofstream(form, std::ios::binary | std::ios::trunc) << text;
            });
        GetKelvaneState().SetLastWebAccessSucceeded(true);
        BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
        DrawFrame(1024, 768);
        ASSERT_TRUE(GetKelvaneState().DidLastWebAccessSucceed()) << c.name;
        c.end();
        EXPECT_FALSE(GetKelvaneState().IsSessionActive()) << c.name;
        EXPECT_FALSE(GetKelvaneState().DidLastWebAccessSucceed()) << c.name << ": the exit action ran";
        // A frame drawn after the click has closed the window already; otherwise it shows no page.
        if (CFormWindow* window = GetFormWindow()) EXPECT_EQ(window->GetCurrentPage(), nullptr) << c.name;
        TickMenuDesktop(kMenuClosingTick);
        EXPECT_EQ(GetFormWindow(), nullptr) << c.name;
    }
}

// The session's cursor shapes are its own sequences: the pointer, the text bar an edit box shows
// (shape 1) and the finger a button that takes clicks shows (shape 23).
TEST_F(MenuSessionTest, EachCursorShapeIsItsOwnSequence) {
#ifndef PELMO_GENERATED_LIBRARY
    GTEST_SKIP() << "the generated data set's cursor is not built";
#else
    CopyGeneratedCursors();
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1024, 768);
    const struct {
        uint32_t shape;
        const char* sequence;
    } shapes[] = {{0, kMenuPointerSequence}, {1, kMenuTextSequence}, {23, kMenuFingerSequence}};
    for (const auto& s : shapes) {
        CSequence* sequence = FindMenuSequence(s.sequence);
        ASSERT_NE(sequence, nullptr) << s.sequence;
        EXPECT_EQ(GetCursorShapeImage(s.shape), sequence) << s.sequence;
    }
#endif
}

// The game window is made by the game's own window registry: the library knows it only by the
// handle its messages carry, and asks the process's pointer source what lies under the mouse.
TEST_F(MenuSessionTest, TheOwnCursorIsDrawnOnlyWhileTheMouseIsOverTheMenu) {
#ifndef PELMO_GENERATED_LIBRARY
    GTEST_SKIP() << "the generated data set's cursor is not built";
#else
    CopyGeneratedCursors();
    ASSERT_TRUE(platform::startPointerSource("headless"));
    platform::HeadlessPointerSource* pointer = platform::headlessPointerSource();
    HWND game = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    HWND other = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000));
    auto place = [&](HWND window, LONG x, LONG y) {
        platform::PointerOver over;
        over.window = window;
        over.client = POINT{x, y};
        over.clientRect = RECT{0, 0, 1280, 720};
        pointer->place(over);
    };
    // A 1280 x 720 game: the menu is 960 x 720 at x offset 160.
    BuildMenuSession(OM_MENU_TYPE_REFERRAL, 1280, 720);
    ASSERT_NE(CMouseState::Instance().GetCursorImage(), nullptr);
    EXPECT_FALSE(pointer->systemCursorVisible()) << "the session begins with the toolkit's cursor";
    CHostWindow::Instance().m_HostWindow = game;
    SetMenuMouseSeen(true);
    place(nullptr, 0, 0);
    const std::vector<uint32_t> plain = DrawFrame(1280, 720);
    // Pixels of the menu near a client point that differ from the picture without a cursor.
    auto changedNear = [&](const std::vector<uint32_t>& frame, LONG x, LONG y) {
        int changed = 0;
        for (LONG py = std::max<LONG>(0, y - 8); py < std::min<LONG>(720, y + 40); ++py)
            for (LONG px = std::max<LONG>(160, x - 8); px < std::min<LONG>(1120, x + 40); ++px)
                changed += frame[static_cast<size_t>(py) * 1280 + static_cast<size_t>(px)] !=
                           plain[static_cast<size_t>(py) * 1280 + static_cast<size_t>(px)];
        return changed;
    };
    const struct {
        const char* name;
        HWND window;
        LONG x, y;
        bool own;
        int32_t menuX, menuY;  // the toolkit's position afterwards
    } cases[] = {
        {"over the menu", game, 660, 300, true, 500, 300},
        {"on the menu's first column", game, 160, 10, true, 0, 10},
        {"on its last column and row", game, 1119, 719, true, 959, 719},
        {"in the left border", game, 159, 300, false, 959, 719},
        {"in the right border", game, 1120, 40, false, 959, 719},
        {"over the menu again", game, 700, 200, true, 540, 200},
        {"over another window of the game", other, 300, 300, false, 540, 200},
        {"over no window of the game", nullptr, 300, 300, false, 540, 200},
    };
    for (const auto& c : cases) {
        place(c.window, c.x, c.y);
        const std::vector<uint32_t> frame = DrawFrame(1280, 720);
        CMouseState& mouse = CMouseState::Instance();
        EXPECT_EQ(mouse.UsesSystemCursor(), !c.own) << c.name;
        EXPECT_EQ(pointer->systemCursorVisible(), !c.own) << c.name;
        EXPECT_EQ(mouse.GetX(), c.menuX) << c.name;
        EXPECT_EQ(mouse.GetY(), c.menuY) << c.name;
        // The toolkit's cursor is in the picture exactly when it is its own.
        const int changed = changedNear(frame, c.own ? c.x : c.menuX + 160, c.own ? c.y : c.menuY);
        if (c.own && c.y < 700)
            EXPECT_GT(changed, 20) << c.name;
        else if (!c.own)
            EXPECT_EQ(changed, 0) << c.name;
    }
    // Without a game window known yet the toolkit keeps its own cursor.
    CHostWindow::Instance().m_HostWindow = nullptr;
    DrawFrame(1280, 720);
    EXPECT_FALSE(pointer->systemCursorVisible()) << "no game window known";
    CHostWindow::Instance().m_HostWindow = game;
    // With no display system to ask, the system draws the cursor.
    platform::stopPointerSource();
    DrawFrame(1280, 720);
    EXPECT_TRUE(CMouseState::Instance().UsesSystemCursor()) << "no display system";
    ASSERT_TRUE(platform::startPointerSource("headless"));
    pointer = platform::headlessPointerSource();
    place(game, 660, 300);
    DrawFrame(1280, 720);
    EXPECT_FALSE(pointer->systemCursorVisible()) << "back over the menu";
    // The session's end gives the game its cursor back.
    GetKelvaneState().EndMenuSession();
    EXPECT_EQ(omdll_IsTheMenuSessionComplete(), 1);
    EXPECT_TRUE(pointer->systemCursorVisible()) << "after the session";
#endif
}

}  // namespace
