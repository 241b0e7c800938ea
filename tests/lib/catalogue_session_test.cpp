// The game's catalogue visit with the storefront library this build produced: the engine's
// catalogue operation enters the session at the display's size, the library draws its pages into
// the engine's frame buffer, which is presented, and the page's return button ends the visit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "engine/facade/EngineState.h"
#include "lib/om_apifunctions.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/lib/SessionFixture.h"

namespace fs = std::filesystem;

namespace {

struct VisitCase {
    const char* name;
    int width;
    int height;
    float scale;  // of the 1024 x 768 design
    int offsetX;
};

const VisitCase kVisits[] = {
    {"1024x768", 1024, 768, 1.0f, 0},
    {"800x600", 800, 600, 0.78125f, 0},
    {"640x480 (the game's own size)", 640, 480, 0.625f, 0},
};

class CatalogueVisitTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
        if (!fs::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
        ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
        fs::copy(PELMO_MENU_FIXTURE, lib_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(PELMO_TEXT_FACE, lib_ + "Resources/!default.ttf", fs::copy_options::overwrite_existing);
    }

    // The engine's display, window and frame buffer at another size.
    void useDisplaySize(int width, int height) {
        engine_->state().displayWidth_ = width;
        engine_->state().displayHeight_ = height;
        // Leaving and entering full-screen builds the video device anew at the display's size.
        engine_->setFullscreen(true);
        engine_->setFullscreen(false);
    }

    // The visit opens over a few frames, dropping clicks meanwhile: what the player does is posted
    // once a presented frame shows the page's deep blue background at (x, y) of the frame; answers
    // the presents up to then through `opened` (-1 while not yet).
    void actOnceOpened(int x, int y, std::function<void()> act, int* opened) {
        platform::HeadlessBackend* headless = platform::headlessBackend();
        *opened = -1;
        headless->afterPresent = [=]() {
            if (*opened >= 0 || headless->lastWidth <= x || headless->lastHeight <= y) return;
            const uint32_t p = headless->lastFrame[static_cast<size_t>(y) * headless->lastWidth + x];
            const int red = static_cast<int>((p >> 16) & 0xFF), blue = static_cast<int>(p & 0xFF);
            if (blue <= 100 || blue <= red + 60) return;
            *opened = headless->presents;
            act();
        };
    }

    void postClick(int x, int y) {
        PostMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessage(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessage(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

TEST_F(CatalogueVisitTest, TheCatalogueIsShownInTheGameWindowAndItsReturnButtonEndsTheVisit) {
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
    for (const VisitCase& c : kVisits) {
        useDisplaySize(c.width, c.height);
        platform::HeadlessBackend* headless = platform::headlessBackend();
        ASSERT_NE(headless, nullptr);
        // A look first: the two pending moves merge into one, so two frames, then the window's
        // close ends the visit before a third is drawn; the last picture presented is the
        // catalogue's.
        const int backgroundX = static_cast<int>(880 * c.scale), backgroundY = static_cast<int>(400 * c.scale);
        int opened = -1;
        actOnceOpened(backgroundX, backgroundY, [&]() {
            PostMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
            PostMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
            PostMessage(window_, WM_CLOSE, 0, 0);
        }, &opened);
        engine_->runCatalogueSession();
        headless->afterPresent = nullptr;
        FlushMessages(nullptr);
        ASSERT_GE(opened, 0) << c.name << ": the page never showed whole";
        EXPECT_EQ(headless->presents - opened, 2) << c.name;
        ASSERT_EQ(headless->lastFrame.size(), static_cast<size_t>(c.width) * c.height) << c.name;
        // The page's texts were drawn in the window: light strokes with smoothed edges in the title
        // line; the deep blue background picture in the empty right half of the page.
        std::set<uint32_t> title;
        size_t background = 0, area = 0;
        for (int y = static_cast<int>(48 * c.scale); y < static_cast<int>(80 * c.scale); ++y)
            for (int x = static_cast<int>(64 * c.scale); x < static_cast<int>(600 * c.scale); ++x)
                title.insert(headless->lastFrame[static_cast<size_t>(y) * c.width + x] & 0xFFFFFFu);
        for (int y = static_cast<int>(300 * c.scale); y < static_cast<int>(500 * c.scale); ++y)
            for (int x = static_cast<int>(800 * c.scale); x < static_cast<int>(960 * c.scale); ++x, ++area) {
                const uint32_t p = headless->lastFrame[static_cast<size_t>(y) * c.width + x];
                const int red = static_cast<int>((p >> 16) & 0xFF), blue = static_cast<int>(p & 0xFF);
                if (blue > 100 && blue > red + 60) ++background;
            }
        EXPECT_GE(title.size(), 4u) << c.name;
        EXPECT_EQ(background, area) << c.name;
        // Then a visit ended by the page's return button: the move, the press, and the release
        // whose action ends the session, each with its frame.
        // The fixture's return button stands at (400, 640) of the design, 224 wide.
        actOnceOpened(backgroundX, backgroundY, [&]() {
            postClick(c.offsetX + static_cast<int>(512 * c.scale), static_cast<int>(650 * c.scale));
        }, &opened);
        engine_->runCatalogueSession();
        headless->afterPresent = nullptr;
        ASSERT_GE(opened, 0) << c.name << ": the page never showed whole";
        EXPECT_EQ(headless->presents - opened, 3) << c.name;
        // The game's own procedure is back and got none of the visit's messages.
        EXPECT_EQ(GetWindowProc(window_), &gameProc) << c.name;
        EXPECT_EQ(g_gameProcCalls, 0) << c.name;
    }
    OM_ShutDown();
    EXPECT_FALSE(ombinding::isBound());
}

TEST_F(CatalogueVisitTest, ClosingTheWindowEndsTheVisitButNotTheGame) {
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    useDisplaySize(800, 600);
    platform::HeadlessBackend* headless = platform::headlessBackend();
    const int before = headless->presents;
    // A close while the visit opens ends it at once, after its first frame.
    PostMessage(window_, WM_CLOSE, 0, 0);
    engine_->runCatalogueSession();
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(headless->presents - before, 1);
    // The quit message the close left has no window, so the game's pump never takes it.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, window_, false));
    FlushMessages(nullptr);
    // The library ended its session on the close; a second visit starts afresh.
    int opened = -1;
    actOnceOpened(880 * 800 / 1024, 400 * 800 / 1024, [&]() { postClick(400, 508); }, &opened);
    engine_->runCatalogueSession();
    headless->afterPresent = nullptr;
    ASSERT_GE(opened, 0) << "the page never showed whole";
    EXPECT_EQ(headless->presents - opened, 3);
    OM_ShutDown();
}

}  // namespace
