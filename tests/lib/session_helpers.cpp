// The session tests' engine: only what the catalogue session touches is set up.
#include "tests/lib/SessionFixture.h"
#include "engine/facade/EngineState.h"

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Window.h"

// Counts messages reaching the game's own procedure; each test starts it at zero, and the session
// tests expect it to stay zero.
int g_gameProcCalls = 0;

LRESULT gameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_gameProcCalls;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

namespace {
platform::ManualClock g_clock;
}

void SessionTest::SetUp() {
    BindingTest::SetUp();
    ASSERT_TRUE(platform::startBackend("headless"));
    // The fixed clock stays installed until TearDown clears it after the window is gone.
    platform::setClockSource(&g_clock);
    g_gameProcCalls = 0;
    platform::WindowDesc desc;
    desc.clientWidth = kWidth;
    desc.clientHeight = kHeight;
    desc.proc = gameProc;
    window_ = CreateGameWindow(desc);
    ASSERT_NE(window_, nullptr);
    engine_ = std::make_unique<Engine>();
    // TearDown unregisters the engine before freeing it, so the global never points at a destroyed
    // engine.
    setEngine(engine_.get());
    engine_->state().window_ = window_;
    engine_->state().displayWidth_ = kWidth;
    engine_->state().displayHeight_ = kHeight;
    engine_->setFullscreen(false);
    ASSERT_NE(engine_->getFrameBuffer(), nullptr);
}

void SessionTest::TearDown() {
    setEngine(nullptr);
    engine_.reset();
    // Leftover posted messages are dropped before their window is destroyed.
    FlushMessages(nullptr);
    DestroyWindow(window_);
    platform::setClockSource(nullptr);
    platform::stopBackend();
    BindingTest::TearDown();
}
