// Mouse position, capture, the cursor hot spot and transform, and the system cursor's count.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine_spine_helpers.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

TEST(Input, MousePositionReadsAndMovesTheSystemCursor) {
    HeadlessEngine h;
    Engine& e = h.engine();
    platform::HeadlessBackend* b = platform::headlessBackend();
    ASSERT_NE(b, nullptr);
    b->mouseX = 30;
    b->mouseY = 40;
    EXPECT_EQ(e.getMouseX(), 30);
    EXPECT_EQ(e.getMouseY(), 40);
    e.setMouseX(7);
    EXPECT_EQ(b->mouseX, 7);
    EXPECT_EQ(b->mouseY, 40);
    e.setMouseY(9);
    EXPECT_EQ(b->mouseX, 7);
    EXPECT_EQ(b->mouseY, 9);
}

TEST(Input, CursorFollowsTheMouseOrTheCapturedPointPlusTheHotSpot) {
    HeadlessEngine h;
    Engine& e = h.engine();
    platform::HeadlessBackend* b = platform::headlessBackend();
    e.setCursorHotX(-2);
    e.setCursorHotY(5);
    b->mouseX = 100;
    b->mouseY = 50;
    e.update();
    EXPECT_EQ(e.getCursorX(), 0) << "no cursor sprite: nothing is placed";
    Sprite* cursor = e.createSprite();
    ASSERT_NE(cursor, nullptr);
    cursor->offsetX_ = 0.5f;
    cursor->posX_ = 1.0f;
    cursor->offsetY_ = -3.0f;
    e.setCursor(cursor);
    EXPECT_EQ(e.getCursor(), cursor);
    e.update();
    EXPECT_FLOAT_EQ(e.state().input_.cursorX, 99.5f);
    EXPECT_EQ(e.getCursorX(), 99);
    EXPECT_EQ(e.getCursorY(), 52);
    e.captureMouse();
    b->mouseX = 10;
    b->mouseY = 10;
    e.pause();  // placing the cursor goes on while paused
    e.update();
    EXPECT_EQ(e.getCursorX(), 99);
    EXPECT_EQ(e.getCursorY(), 52);
    e.releaseMouse();
    e.update();
    EXPECT_EQ(e.getCursorX(), 9);
    EXPECT_EQ(e.getCursorY(), 12);
    e.setCursor(nullptr);
    e.releaseSprite(cursor);
}

TEST(Input, SystemCursorCountAfterEachRender) {
    HeadlessEngine h;
    Engine& e = h.engine();
    platform::HeadlessBackend* b = platform::headlessBackend();
    HWND w = e.getWindowHandle();
    e.state().displayWidth_ = 64;
    e.state().displayHeight_ = 48;
    // Without a cursor sprite the system cursor shows.
    e.drawCursor();
    EXPECT_TRUE(b->cursorVisible);
    // With one, it hides while the game window has the focus and the mouse is on the display.
    Sprite* cursor = e.createSprite();
    e.setCursor(cursor);
    SetFocus(w);
    b->mouseX = 10;
    b->mouseY = 10;
    e.drawCursor();
    EXPECT_FALSE(b->cursorVisible);
    b->mouseX = 64;  // one past the right edge
    e.drawCursor();
    EXPECT_TRUE(b->cursorVisible);
    b->mouseX = 63;
    e.drawCursor();
    EXPECT_FALSE(b->cursorVisible);
    SetFocus(nullptr);
    e.drawCursor();
    EXPECT_TRUE(b->cursorVisible);
    e.setCursor(nullptr);
    e.releaseSprite(cursor);
}

TEST(Input, TheCursorFrameIsDrawnAtTheCursorWhileShownAndInputIsOn) {
    HeadlessEngine h;
    Engine& e = h.engine();
    e.state().displayWidth_ = 8;
    e.state().displayHeight_ = 8;
    e.createVideoDevice(false);
    ASSERT_NE(e.getFrameBuffer(), nullptr);
    e.services().EngineServices::registerRasterRoutines(e);  // the recording services skip them
    Image* dot = e.createImage();
    ASSERT_NE(dot, nullptr);
    e.imageSetSize(dot, 1, 1);
    e.imageClear(dot, 1.0f, 0.0f, 0.0f, 1.0f);
    Sprite* cursor = e.createSprite();
    e.spriteAddFrame(cursor, dot);
    e.setCursor(cursor);
    platform::headlessBackend()->mouseX = 3;
    platform::headlessBackend()->mouseY = 2;
    e.update();
    uint32_t* fb = e.getFrameBuffer();
    struct Case {
        const char* name;
        bool shown;
        bool input;
        bool drawn;
    } cases[] = {{"shown", true, true, true}, {"hidden", false, true, false}, {"input off", true, false, false}};
    for (const Case& c : cases) {
        e.clearScreen(0, 0, 0);
        if (c.shown) e.showCursor(); else e.hideCursor();
        if (c.input) e.enableInput(); else e.disableInput();
        e.drawCursor();
        // The blend's own arithmetic decides the exact bytes; any red at the spot is the dot.
        EXPECT_EQ((fb[2 * 8 + 3] & 0x00FF0000u) != 0, c.drawn) << c.name;
    }
    e.setCursor(nullptr);
    e.releaseSprite(cursor);
    e.releaseImage(dot);
}

// A pointer just off the display area (on the bar beside a scaled frame) shows the system cursor
// alone: the sprite, whose frame would still reach into the display, is not drawn beside it.
TEST(Input, OffTheDisplayAreaOnlyTheSystemCursorShows) {
    HeadlessEngine h;
    Engine& e = h.engine();
    platform::HeadlessBackend* b = platform::headlessBackend();
    e.state().displayWidth_ = 8;
    e.state().displayHeight_ = 8;
    e.createVideoDevice(false);
    ASSERT_NE(e.getFrameBuffer(), nullptr);
    e.services().EngineServices::registerRasterRoutines(e);
    Image* bar = e.createImage();
    ASSERT_NE(bar, nullptr);
    e.imageSetSize(bar, 4, 4);
    e.imageClear(bar, 1.0f, 0.0f, 0.0f, 1.0f);
    Sprite* cursor = e.createSprite();
    e.spriteAddFrame(cursor, bar);
    e.setCursor(cursor);
    e.showCursor();
    e.enableInput();
    SetFocus(e.getWindowHandle());
    struct Case {
        const char* name;
        int x, y;
        bool systemCursor;
        bool spriteDrawn;
    } cases[] = {{"on the display's left column", 0, 2, false, true},
                 {"two pixels left of it", -2, 2, true, false},
                 {"one pixel above it", 2, -1, true, false},
                 {"on the display", 3, 3, false, true}};
    uint32_t* fb = e.getFrameBuffer();
    for (const Case& c : cases) {
        e.clearScreen(0, 0, 0);
        b->mouseX = c.x;
        b->mouseY = c.y;
        e.update();
        e.drawCursor();
        EXPECT_EQ(b->cursorVisible, c.systemCursor) << c.name;
        bool red = false;
        for (int i = 0; i < 64; ++i) red = red || (fb[i] & 0x00FF0000u) != 0;
        EXPECT_EQ(red, c.spriteDrawn) << c.name;
    }
    e.setCursor(nullptr);
    e.releaseSprite(cursor);
    e.releaseImage(bar);
}

TEST(Input, TheSystemCursorCountStaysPutFrameAfterFrame) {
    HeadlessEngine h;
    Engine& e = h.engine();
    e.state().displayWidth_ = 64;
    e.state().displayHeight_ = 48;
    // An hour at 60 frames a second, shortened: every frame shows (or hides) the cursor again.
    for (int i = 0; i < 2000; ++i) e.drawCursor();
    EXPECT_EQ(CursorDisplayCount(), 1);
    Sprite* cursor = e.createSprite();
    e.setCursor(cursor);
    SetFocus(e.getWindowHandle());
    platform::headlessBackend()->mouseX = 10;
    platform::headlessBackend()->mouseY = 10;
    for (int i = 0; i < 2000; ++i) e.drawCursor();
    EXPECT_EQ(CursorDisplayCount(), -1);
    EXPECT_FALSE(platform::headlessBackend()->cursorVisible);
    e.setCursor(nullptr);
    e.drawCursor();
    EXPECT_EQ(CursorDisplayCount(), 1);
    EXPECT_TRUE(platform::headlessBackend()->cursorVisible);
    e.releaseSprite(cursor);
}

TEST(Input, ReleasingTheCursorSpriteClearsTheCursor) {
    HeadlessEngine h;
    Engine& e = h.engine();
    Sprite* cursor = e.createSprite();
    e.setCursor(cursor);
    e.update();
    e.releaseSprite(cursor);
    EXPECT_EQ(e.getCursor(), nullptr);
    // Placing and drawing the cursor after the release reads nothing freed (the sanitizer build
    // would stop here).
    e.update();
    e.drawCursor();
}

TEST(Input, SwitchesAndFlags) {
    HeadlessEngine h;
    Engine& e = h.engine();
    EXPECT_TRUE(e.isInputEnabled()) << "input is on from construction";
    EXPECT_FALSE(e.state().input_.cursorShown);
    e.showCursor();
    EXPECT_TRUE(e.state().input_.cursorShown);
    e.hideCursor();
    EXPECT_FALSE(e.state().input_.cursorShown);
    e.setMouseFlag(true);
    EXPECT_TRUE(e.state().input_.mouseFlag);
    EXPECT_FALSE(e.isLeftButtonDown());
    EXPECT_FALSE(e.isRightButtonDown());
}

}  // namespace
