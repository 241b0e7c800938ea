// The process's pointer source: which one starts, what it answers about the window under the mouse,
// and the system cursor reached through it by a module that runs no window backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Backends.h"
#include "platform/Cursor.h"
#include "platform/Pointer.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessPointer.h"

namespace {

class PointerSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::stopPointerSource();
        platform::stopBackend();
        unsetenv("PELMO_BACKEND");
        SetCursor(LoadArrowCursor());
    }
};

TEST_F(PointerSourceTest, TheSourceFollowsTheWindowBackendThenTheEnvironment) {
    const struct {
        const char* name;
        const char* asked;        // null: chosen
        const char* windowBackend;  // null: none runs in this module
        const char* environment;  // PELMO_BACKEND; null: unset
        const char* started;      // null: none
    } cases[] = {
        {"asked by name", "headless", nullptr, "sdl", "headless"},
        {"the running window backend's", nullptr, "headless", "sdl", "headless"},
        {"the environment's without a window backend", nullptr, nullptr, "headless", "headless"},
        {"SDL when nothing says otherwise", nullptr, nullptr, nullptr, "sdl"},
        {"an unknown name starts none", "mirror", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        platform::stopPointerSource();
        platform::stopBackend();
        if (c.windowBackend) ASSERT_TRUE(platform::startBackend(c.windowBackend)) << c.name;
        if (c.environment)
            setenv("PELMO_BACKEND", c.environment, 1);
        else
            unsetenv("PELMO_BACKEND");
        EXPECT_EQ(platform::startPointerSource(c.asked), c.started != nullptr) << c.name;
        platform::PointerSource* source = platform::currentPointerSource();
        if (c.started) {
            ASSERT_NE(source, nullptr) << c.name;
            EXPECT_STREQ(source->name(), c.started) << c.name;
        } else {
            EXPECT_EQ(source, nullptr) << c.name;
        }
    }
}

TEST_F(PointerSourceTest, TheWindowUnderTheCursorIsWhatTheSourceAnswers) {
    platform::PointerOver over;
    EXPECT_FALSE(GetWindowUnderCursor(&over)) << "no source runs";
    ASSERT_TRUE(platform::startPointerSource("headless"));
    // A handle of another module's registry: this module never made it.
    HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000));
    platform::PointerOver placed;
    placed.window = foreign;
    placed.client = POINT{-3, 700};
    placed.clientRect = RECT{0, 0, 1280, 720};
    platform::headlessPointerSource()->place(placed);
    ASSERT_TRUE(GetWindowUnderCursor(&over));
    EXPECT_EQ(over.window, foreign);
    EXPECT_EQ(over.client.x, -3);
    EXPECT_EQ(over.client.y, 700);
    EXPECT_EQ(over.clientRect.right, 1280);
    EXPECT_EQ(over.clientRect.bottom, 720);
    EXPECT_FALSE(GetWindowUnderCursor(nullptr));
}

TEST_F(PointerSourceTest, MovingTheMouseInAnotherModulesWindowGoesThroughTheSource) {
    HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000));
    EXPECT_FALSE(SetMousePos(foreign, 1, 1)) << "no source runs";
    ASSERT_TRUE(platform::startPointerSource("headless"));
    platform::HeadlessPointerSource* pointer = platform::headlessPointerSource();
    platform::PointerOver placed;
    placed.window = foreign;
    placed.clientRect = RECT{0, 0, 1024, 768};
    pointer->place(placed);
    EXPECT_TRUE(SetMousePos(foreign, 300, 200));
    EXPECT_EQ(pointer->lastWarp().x, 300);
    EXPECT_EQ(pointer->lastWarp().y, 200);
    platform::PointerOver over;
    ASSERT_TRUE(GetWindowUnderCursor(&over));
    EXPECT_EQ(over.client.x, 300);
    // The mouse is over no window of that handle: it is not pulled back in.
    placed.window = nullptr;
    pointer->place(placed);
    EXPECT_FALSE(SetMousePos(foreign, 10, 10));
    EXPECT_EQ(pointer->warpCount(), 1);
    // This module's own windows still move the mouse through its own backend, not the source.
    ASSERT_TRUE(platform::startBackend("headless"));
    platform::WindowDesc desc;
    HWND own = CreateGameWindow(desc);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(SetMousePos(own, 5, 6));
    EXPECT_EQ(pointer->warpCount(), 1);
    DestroyWindow(own);
}

TEST_F(PointerSourceTest, SdlWithoutItsVideoRunningCannotTell) {
    ASSERT_TRUE(platform::startPointerSource("sdl"));
    platform::PointerOver over;
    EXPECT_FALSE(GetWindowUnderCursor(&over));
    // Nothing to hide the cursor of, and nothing breaks.
    SetCursor(nullptr);
}

TEST_F(PointerSourceTest, SdlAnswersOverNoWindowWhileTheMouseIsOverNoneOfOurs) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::startBackend("sdl"));
    platform::WindowDesc desc;
    HWND window = CreateGameWindow(desc);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(platform::startPointerSource("sdl"));
    platform::PointerOver over;
    over.window = window;
    // The dummy display has no mouse: SDL's mouse focus is on no window.
    ASSERT_TRUE(GetWindowUnderCursor(&over));
    EXPECT_EQ(over.window, nullptr);
    DestroyWindow(window);
}

TEST_F(PointerSourceTest, TheCursorGoesToTheWindowBackendOrElseToThePointerSource) {
    ASSERT_TRUE(platform::startPointerSource("headless"));
    platform::HeadlessPointerSource* pointer = platform::headlessPointerSource();
    // A module without a window backend (the library inside the game) hides and shows the process's
    // cursor through the source.
    SetCursor(nullptr);
    EXPECT_FALSE(pointer->systemCursorVisible());
    SetCursor(LoadArrowCursor());
    EXPECT_TRUE(pointer->systemCursorVisible());
    // With a window backend of its own the module's cursor is the backend's; the source is left alone.
    ASSERT_TRUE(platform::startBackend("headless"));
    SetCursor(nullptr);
    EXPECT_FALSE(platform::headlessBackend()->cursorVisible);
    EXPECT_TRUE(pointer->systemCursorVisible());
}

}  // namespace
