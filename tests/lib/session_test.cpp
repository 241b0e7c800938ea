// The catalogue session in the game window, headless: message offering, frame drawing and
// presenting, whole frames after display changes, a click behind a fast mouse, focus loss,
// closing, the end of the session, and running without a library.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "lib/MenuSession.h"
#include "engine/facade/EngineState.h"
#include "api/OmbriskApi.h"
#include "lib/UpdateInstall.h"
#include "lib/om_apifunctions.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/process/StopSignals.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/lib/SessionFixture.h"

namespace {

bool g_fullscreenAtDraw[64];
HWND g_window = nullptr;

void recordFullscreen(FakeControl* c) {
    if (c->drawCount <= 64) g_fullscreenAtDraw[c->drawCount - 1] = IsWindowFullscreen(g_window);
}

}  // namespace

TEST_F(SessionTest, EveryFrameIsDrawnIntoTheEngineBufferAndPresented) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.completeAfterDraws = 3;
    engine_->runCatalogueSession();

    EXPECT_EQ(control_.enterCalls, 1);
    EXPECT_EQ(control_.lastMenuType, OM_MENU_TYPE_REFERRAL);
    EXPECT_EQ(control_.lastWidth, kWidth);
    EXPECT_EQ(control_.lastHeight, kHeight);
    ASSERT_EQ(control_.drawCount, 3);
    for (int i = 0; i < control_.drawCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(control_.draws[i].buffer, engine_->state().frameBuffer_);
        EXPECT_EQ(control_.draws[i].pitch, kWidth * 4);
        EXPECT_EQ(control_.draws[i].mode, OM_BUFFER_MODE_32BIT);
        // The buffer is drawn whole once, then only what changed, as the library asks of callers.
        EXPECT_EQ(control_.draws[i].drawType, i == 0 ? OM_DRAW_TYPE_FULL : OM_DRAW_TYPE_MINIMAL);
        EXPECT_EQ(control_.draws[i].updateFailed, 0);
        EXPECT_EQ(control_.draws[i].showFailurePage, 0);
    }
    platform::HeadlessBackend* headless = platform::headlessBackend();
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(headless->presents, 3);
    // Each draw is followed by the question of what it changed.
    const std::string calls = control_.calls;
    size_t asked = 0;
    for (size_t at = calls.find("GetNumberOfRectsToUpdate"); at != std::string::npos;
         at = calls.find("GetNumberOfRectsToUpdate", at + 1))
        ++asked;
    EXPECT_EQ(asked, 3u) << calls;
    ASSERT_EQ(headless->lastFrame.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(headless->lastFrame[0], control_.pixel);
    EXPECT_EQ(GetWindowProc(window_), &gameProc);
    OM_ShutDown();
}

// The catalogue's preparation takes its shares of the frames after the first: the game's first
// frame waits for none of it.
TEST_F(SessionTest, TheCatalogueIsPreparedOnlyAfterTheFirstFrame) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.prepareSharesLeft = 1;
    engine_->update();
    EXPECT_EQ(control_.prepareCalls, 0);
    engine_->render();
    engine_->update();
    EXPECT_EQ(control_.prepareCalls, 1);
    EXPECT_EQ(control_.lastPrepareWidth, kWidth);
    EXPECT_EQ(control_.lastPrepareHeight, kHeight);
    OM_ShutDown();
}

// An update installed during the visit: the swap's steps take a pass each, every pass still
// presents a frame, and the fresh library's first frame is drawn whole.
TEST_F(SessionTest, TheSwapOfAnInstallPresentsFramesAndTheFreshLibraryDrawsWhole) {
    installLibrary("fake_ombrisk");
    stage("Ombrisk.dll", readAll(fakeLibraryPath("fake_ombrisk_v2")));
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.updateAfterDraws = 1;
    control_.completeAfterDraws = 3;
    // The preparation made ready within the first frame, so the next pass begins the swap.
    control_.onDraw = [](FakeControl*) { ombinding::waitForUpdatePreparation(); };
    engine_->runCatalogueSession();

    int firstOfNew = -1;
    for (int i = 0; i < control_.drawCount && firstOfNew < 0; ++i)
        if (control_.draws[i].build == 2) firstOfNew = i;
    ASSERT_GT(firstOfNew, 0);
    EXPECT_EQ(control_.draws[firstOfNew].drawType, OM_DRAW_TYPE_FULL);
    EXPECT_EQ(control_.draws[firstOfNew + 1].drawType, OM_DRAW_TYPE_MINIMAL);
    EXPECT_EQ(control_.enterCalls, 2);
    platform::HeadlessBackend* headless = platform::headlessBackend();
    ASSERT_NE(headless, nullptr);
    // The swap's five steps before the fresh session each took a pass of their own.
    EXPECT_GE(headless->presents, control_.drawCount + 5);
    OM_ShutDown();
}

TEST_F(SessionTest, MessagesGoToTheLibraryFirstAndNeverToTheGame) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.completeAfterDraws = 3;
    control_.consumeMessages = 1;
    PostMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    PostMessage(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    engine_->runCatalogueSession();
    // The first is the session's own: where the mouse rests at its start.
    ASSERT_EQ(control_.messageCount, 3);
    EXPECT_EQ(control_.messages[0], static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(control_.messages[1], static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(control_.messages[2], static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(g_gameProcCalls, 0);
    EXPECT_EQ(GetWindowProc(window_), &gameProc);
    OM_ShutDown();
}

TEST_F(SessionTest, TheLibraryLearnsWhereTheMouseRestsWhenTheSessionBegins) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    platform::HeadlessBackend* headless = platform::headlessBackend();
    ASSERT_NE(headless, nullptr);
    const struct {
        const char* name;
        int x, y;
        bool told;
    } cases[] = {
        {"inside the window", 5, 2, true},
        {"on its last pixel", kWidth - 1, kHeight - 1, true},
        {"right of it", kWidth, 2, false},
        {"above it", 3, -1, false},
    };
    for (const auto& c : cases) {
        control_.messageCount = 0;
        control_.drawCount = 0;
        control_.completeAfterDraws = 2;
        headless->mouseX = c.x;
        headless->mouseY = c.y;
        engine_->runCatalogueSession();
        ASSERT_EQ(control_.messageCount, c.told ? 1 : 0) << c.name;
        if (!c.told) continue;
        EXPECT_EQ(control_.messages[0], static_cast<UINT>(WM_MOUSEMOVE)) << c.name;
        EXPECT_EQ(control_.messageLParams[0], MAKELPARAM(c.x, c.y)) << c.name;
    }
    EXPECT_EQ(g_gameProcCalls, 0);
    OM_ShutDown();
}

TEST_F(SessionTest, SessionProcedureHandlesWhatTheLibraryLeaves) {
    EXPECT_EQ(menuSessionWndProc(window_, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(menuSessionWndProc(window_, WM_KILLFOCUS, 0, 0), 0);
    EXPECT_EQ(g_gameProcCalls, 0);
}

TEST_F(SessionTest, FocusLossLeavesFullScreenAndTheEndRestoresIt) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    engine_->setFullscreen(true);
    ASSERT_TRUE(IsWindowFullscreen(window_));
    g_window = window_;
    // The window is in front again as the visit ends: full screen can come back on it.
    control_.onDraw = [](FakeControl* fc) {
        recordFullscreen(fc);
        if (fc->drawCount == 2) PostMessage(g_window, WM_SETFOCUS, 0, 0);
    };
    control_.completeAfterDraws = 2;
    PostMessage(window_, WM_KILLFOCUS, 0, 0);
    engine_->runCatalogueSession();
    control_.onDraw = nullptr;
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_FALSE(g_fullscreenAtDraw[0]);
    EXPECT_TRUE(IsWindowFullscreen(window_));
    OM_ShutDown();
}

// Another window brought in front of a visit: a full-screen visit hands the display back and
// waits minimised, and is full screen again once the window is in front; a windowed one stays as
// it is. A visit the player minimised (the window already down when the focus goes) is left as it
// stands: leaving full screen would bring the window back up, and the return would take it down
// again, over and over.
TEST_F(SessionTest, AFullScreenVisitLeftBehindIsMinimisedAndFullScreenAgainInFront) {
    struct Case {
        const char* name;
        bool fullscreen;
        bool playerMinimises;
        int minimizes;
        bool fullscreenWhileAway;
        bool fullscreenInFront;
    };
    const Case cases[] = {
        {"full screen", true, false, 1, false, true},
        {"windowed", false, false, 0, false, false},
        {"full screen, minimised by the player", true, true, 0, true, true},
    };
    static bool playerMinimises = false;
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    platform::HeadlessBackend* headless = platform::headlessBackend();
    ASSERT_NE(headless, nullptr);
    g_window = window_;
    for (const Case& c : cases) {
        engine_->setFullscreen(c.fullscreen);
        platform::notifyFocus(window_);
        FlushMessages(nullptr);
        headless->minimizes = 0;
        headless->minimizedNow = false;
        playerMinimises = c.playerMinimises;
        control_.drawCount = 0;
        control_.completeAfterDraws = 8;
        control_.onDraw = [](FakeControl* fc) {
            recordFullscreen(fc);
            platform::HeadlessBackend* hb = platform::headlessBackend();
            if (fc->drawCount == 2) {
                if (playerMinimises) hb->minimizedNow = true;
                platform::notifyFocus(nullptr);
            }
            if (fc->drawCount == 5) {
                hb->minimizedNow = false;
                platform::notifyFocus(g_window);
            }
        };
        engine_->runCatalogueSession();
        ASSERT_EQ(control_.drawCount, 8) << c.name;
        EXPECT_EQ(headless->minimizes, c.minimizes) << c.name;
        EXPECT_EQ(g_fullscreenAtDraw[4], c.fullscreenWhileAway) << c.name << ": away";
        EXPECT_EQ(g_fullscreenAtDraw[7], c.fullscreenInFront) << c.name << ": in front again";
        EXPECT_EQ(IsWindowFullscreen(window_), c.fullscreen) << c.name << ": after the visit";
    }
    control_.onDraw = nullptr;
    OM_ShutDown();
}

namespace {

// The game window as the engine answers for it, except that one buffer outlives every mode switch,
// as an allocator that hands a freed block straight back gives: its address never tells a switch.
class SameBufferHost final : public MenuHost {
public:
    explicit SameBufferHost(Engine& engine) : engine_(engine), buffer_(static_cast<size_t>(64 * 64)) {}
    HWND window() override { return engine_.getWindowHandle(); }
    uint32_t* frameBuffer() override { return buffer_.data(); }
    int width() override { return engine_.getDisplayWidth(); }
    int height() override { return engine_.getDisplayHeight(); }
    uint32_t displayChanges() override { return engine_.getDisplayChangeCount(); }
    void present() override { engine_.present(); }
    void setFullscreen(bool fullscreen) override { engine_.setFullscreen(fullscreen); }
    void showCursor() override {}

private:
    Engine& engine_;
    std::vector<uint32_t> buffer_;
};

void (*g_changeAtSecondDraw)() = nullptr;

}  // namespace

// What the display showed of the menu may be gone after any of these, in the middle of a visit,
// so the next frame is drawn whole; the frames around it copy only what changed.
TEST_F(SessionTest, AFrameAfterASwitchResizeFocusChangeOrExposureIsDrawnWhole) {
    struct Case {
        const char* name;
        bool fullscreenBefore;
        bool focusedBefore;
        void (*change)();
    };
    static HWND window;
    static Engine* engine;
    const Case cases[] = {
        {"full-screen switch", true, false, [] { engine->setFullscreen(false); }},
        {"focus lost", true, true, [] { platform::notifyFocus(nullptr); }},
        {"focus given", false, false, [] { platform::notifyFocus(window); }},
        {"window resized", false, false, [] { SetClientSize(window, kWidth + 2, kHeight + 1); }},
        {"window exposed", false, false, [] { platform::notifyWindowChanged(window); }},
    };
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    window = window_;
    engine = engine_.get();
    for (const Case& c : cases) {
        engine_->setFullscreen(c.fullscreenBefore);
        platform::notifyFocus(c.focusedBefore ? window_ : nullptr);
        SetClientSize(window_, kWidth, kHeight);
        FlushMessages(nullptr);
        control_.drawCount = 0;
        control_.completeAfterDraws = 4;
        g_changeAtSecondDraw = c.change;
        control_.onDraw = [](FakeControl* fc) {
            if (fc->drawCount == 2) g_changeAtSecondDraw();
        };
        SameBufferHost host(*engine_);
        runMenuSession(host, OM_MENU_TYPE_REFERRAL, false);
        ASSERT_EQ(control_.drawCount, 4) << c.name;
        const uint16_t expected[] = {OM_DRAW_TYPE_FULL, OM_DRAW_TYPE_MINIMAL, OM_DRAW_TYPE_FULL, OM_DRAW_TYPE_MINIMAL};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(control_.draws[i].drawType, expected[i]) << c.name << ", draw " << i + 1;
    }
    control_.onDraw = nullptr;
    OM_ShutDown();
}

// The session takes one message a pass; a mouse reports faster than that (a USB mouse at 125 Hz
// gives two moves a frame). The moves merge, so a click behind them is handled within two passes
// and the library sees the newest position before it.
TEST_F(SessionTest, AClickBehindAFastMouseIsHandledWithinTwoPasses) {
    struct Case {
        const char* name;
        int movesPerPass;
    };
    const Case cases[] = {{"125 Hz mouse", 2}, {"1000 Hz mouse", 16}};
    constexpr int kMovingPasses = 20;
    static HWND window;
    static int movesPerPass;
    static int handledAt;
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    window = window_;
    for (const Case& c : cases) {
        control_.drawCount = 0;
        control_.messageCount = 0;
        control_.completeAfterDraws = kMovingPasses + 10;
        movesPerPass = c.movesPerPass;
        handledAt = -1;
        control_.onDraw = [](FakeControl* fc) {
            const int seen = fc->messageCount < 64 ? fc->messageCount : 64;
            for (int i = 0; i < seen && handledAt < 0; ++i)
                if (fc->messages[i] == WM_LBUTTONDOWN) handledAt = fc->drawCount;
            if (fc->drawCount > kMovingPasses) return;
            for (int i = 0; i < movesPerPass; ++i)
                PostMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(i % kWidth, fc->drawCount % kHeight));
            if (fc->drawCount == kMovingPasses) PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        };
        engine_->runCatalogueSession();
        ASSERT_GT(handledAt, 0) << c.name << ": the click never reached the library";
        EXPECT_LE(handledAt - kMovingPasses, 2) << c.name;
        int click = 0;
        while (control_.messages[click] != WM_LBUTTONDOWN) ++click;
        ASSERT_GT(click, 0) << c.name;
        EXPECT_EQ(control_.messages[click - 1], static_cast<UINT>(WM_MOUSEMOVE)) << c.name;
        EXPECT_EQ(control_.messageLParams[click - 1], MAKELPARAM((c.movesPerPass - 1) % kWidth, kMovingPasses % kHeight))
            << c.name;
    }
    control_.onDraw = nullptr;
    OM_ShutDown();
}

TEST_F(SessionTest, ClosingTheWindowEndsTheVisitButNotTheGame) {
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    control_.completeAfterDraws = -1;
    PostMessage(window_, WM_CLOSE, 0, 0);
    engine_->runCatalogueSession();
    EXPECT_EQ(control_.drawCount, 1);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(g_gameProcCalls, 0);
    EXPECT_EQ(GetWindowProc(window_), &gameProc);
    // The quit message has no window, so the game's pump (filtered by its window) never sees it.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, window_, false));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, true));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
    OM_ShutDown();
}

// A stop signal during a visit ends the game: the library closes its session, and the game's own
// procedure, back in place, gets the close that ends the run.
TEST_F(SessionTest, AStopSignalEndsTheVisitAndTheGame) {
    struct Case {
        const char* name;
        int signalAtDraw;  // 0: the signal came before the visit and waits for the pump
        int draws;
    };
    const Case cases[] = {
        {"before the visit", 0, 1},
        {"at the first draw", 1, 1},
        {"at the third draw", 3, 3},
    };
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    static int signalAt = 0;
    for (const Case& c : cases) {
        control_.drawCount = 0;
        control_.messageCount = 0;
        // A visit the library would end by itself only much later.
        control_.completeAfterDraws = 40;
        signalAt = c.signalAtDraw;
        control_.onDraw = [](FakeControl* fc) {
            if (fc->drawCount == signalAt) std::raise(SIGTERM);
        };
        g_gameProcCalls = 0;
        if (c.signalAtDraw == 0) std::raise(SIGTERM);
        engine_->runCatalogueSession();
        EXPECT_EQ(control_.drawCount, c.draws) << c.name;
        bool libraryClosed = false;
        for (int i = 0; i < control_.messageCount && i < 64; ++i) libraryClosed |= control_.messages[i] == WM_CLOSE;
        EXPECT_TRUE(libraryClosed) << c.name << ": the library was told the window closes";
        EXPECT_EQ(GetWindowProc(window_), &gameProc) << c.name;
        EXPECT_EQ(g_gameProcCalls, 0) << c.name;
        // The game's pump, next: its window gets the close, which ends the run (the engine's
        // procedure stops its loop on it).
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, window_, true)) << c.name;
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE)) << c.name;
        EXPECT_EQ(msg.hwnd, window_) << c.name;
        EXPECT_FALSE(platform::stopRequested()) << c.name;
        FlushMessages(nullptr);
    }
    control_.onDraw = nullptr;
    OM_ShutDown();
}

TEST_F(SessionTest, WithoutTheLibraryTheVisitReportsAndReturns) {
    EXPECT_EQ(initialize(), OM_ERROR_CODE_DLL_NOT_FOUND);
    engine_->runCatalogueSession();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Application Error");
    EXPECT_EQ(platform::headlessBackend()->presents, 1);
    EXPECT_EQ(GetWindowProc(window_), &gameProc);
    EXPECT_STREQ(control_.calls, "");
}

// A library that cannot start ends the visit at once, after its box, which takes the focus from a
// full-screen game. The visit is over: nothing is set aside or minimised (a minimised window
// cannot be made full screen again until it is in front, and the switch back would wait for it
// without end), and the game stays full screen.
TEST_F(SessionTest, TheBoxOfALibraryThatCannotStartSetsNothingAside) {
    EXPECT_EQ(initialize(), OM_ERROR_CODE_DLL_NOT_FOUND);
    platform::HeadlessBackend* headless = platform::headlessBackend();
    ASSERT_NE(headless, nullptr);
    engine_->setFullscreen(true);
    platform::notifyFocus(window_);
    FlushMessages(nullptr);
    headless->minimizes = 0;
    headless->minimizedNow = false;
    platform::setMessageBoxHook([this](const char* text, const char* caption, UINT) {
        boxes_.push_back({text ? text : "", caption ? caption : ""});
        platform::notifyFocus(nullptr);
        return IDOK;
    });
    engine_->runCatalogueSession();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Application Error");
    EXPECT_EQ(headless->minimizes, 0);
    EXPECT_TRUE(IsWindowFullscreen(window_));
    EXPECT_EQ(GetWindowProc(window_), &gameProc);
}

// A full-screen visit set aside (the player went elsewhere) that ends meanwhile waits for the
// window to be in front before it is full screen again; a stop signal ends that wait, and the
// window set aside is left as it is for the game's end.
TEST_F(SessionTest, AVisitOverWhileSetAsideIsFullScreenAgainOnlyInFront) {
    struct Case {
        const char* name;
        bool stop;  // a stop signal at the last draw instead of the window coming back
    };
    const Case cases[] = {{"back in front", false}, {"stopped while away", true}};
    installLibrary("fake_ombrisk");
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    platform::HeadlessBackend* headless = platform::headlessBackend();
    ASSERT_NE(headless, nullptr);
    g_window = window_;
    static bool stopAtEnd = false;
    // The setting the game saves at its end, as its settings file gives it.
    engine_->createVar("fullscreen", "1", true);
    for (const Case& c : cases) {
        engine_->setFullscreen(true);
        platform::notifyFocus(window_);
        FlushMessages(nullptr);
        headless->minimizes = 0;
        headless->minimizedNow = false;
        control_.drawCount = 0;
        control_.completeAfterDraws = 4;
        stopAtEnd = c.stop;
        control_.onDraw = [](FakeControl* fc) {
            recordFullscreen(fc);
            if (fc->drawCount == 2) platform::notifyFocus(nullptr);
            // The library's session ends with this draw; the window comes back only after it.
            if (fc->drawCount == 4) {
                if (stopAtEnd)
                    std::raise(SIGTERM);
                else
                    platform::notifyFocus(g_window);
            }
        };
        engine_->runCatalogueSession();
        EXPECT_EQ(headless->minimizes, 1) << c.name;
        EXPECT_FALSE(g_fullscreenAtDraw[3]) << c.name << ": away";
        EXPECT_EQ(IsWindowFullscreen(window_), !c.stop) << c.name << ": after the visit";
        EXPECT_TRUE(engine_->getVarBool("fullscreen")) << c.name << ": the mode kept for the next start";
        EXPECT_EQ(GetWindowProc(window_), &gameProc) << c.name;
        MSG msg;
        if (c.stop) {
            // The game's own procedure gets the close that ends the run.
            ASSERT_TRUE(PeekMessage(&msg, window_, true)) << c.name;
            EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE)) << c.name;
        }
        FlushMessages(nullptr);
    }
    control_.onDraw = nullptr;
    OM_ShutDown();
}
