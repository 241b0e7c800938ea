// The game's window messages as the menu takes them: mouse positions and buttons, keys, characters,
// the cursor message and the close message.
#include <gtest/gtest.h>

#include "platform/Pointer.h"
#include "platform/Win32.h"
#include "platform/headless/HeadlessPointer.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/KeyStateTable.h"

namespace {

// Given to the mouse state as its cursor applier while the fixture runs, so that cursor changes go
// nowhere.
void IgnoreCursor(bool) {}

// Packs x into the low 16 bits and y into the high 16, as mouse messages carry them. x = -5
// becomes 0xFFFB, which the test expects read back as -5 and moved by the 160 offset to -165.
LPARAM Point(int32_t x, int32_t y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}

// A key message's LPARAM: the scan code in bits 16 to 23, the extended bit in bit 24.
LPARAM Scan(uint32_t code) { return static_cast<LPARAM>((code & 0x1FF) << 16); }

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMouseState::SetCursorApplier(&IgnoreCursor);
        GetKelvaneState().SetMenuGeometry(1280, 720);  // offsets (160, 0)
        // Without an active session every message is refused, as the session-less test shows.
        GetKelvaneState().SetSessionActive(true);
        GetKelvaneState().SetDebugMode(0);
        // The first message of a session reads the cursor; the tests' window has none to read.
        SetMenuMouseSeen(true);
        Reset();
    }
    void TearDown() override {
        GetKelvaneState().SetSessionActive(false);
        GetKelvaneState().SetDebugMode(0);
        Reset();
        CMouseState::SetCursorApplier(nullptr);
    }
    // Clears the shared key table and mouse state, which persist across tests and across cases.
    static void Reset() {
        GetKeyStateTable().ResetAll();
        CMouseState::Instance().SetButtons(0);
        CMouseState::Instance().SetDoubleClicks(0);
        CMouseState::Instance().SetPosition(0, 0);
    }
    // Drains the key queue in arrival order, leaving it empty for the next check.
    static std::vector<uint32_t> Queued() {
        std::vector<uint32_t> codes;
        while (GetKeyStateTable().GetQueuedCount() > 0) codes.push_back(GetKeyStateTable().GetNextKey());
        return codes;
    }
};

// Left is bit 1, right 2 and middle 4. A down or up changes only its own bit, so 7 less left is 6,
// and a double click sets the button bit and the same bit in the double clicks. Moves subtract the
// menu offset: 512 - 160 = 352.
TEST_F(WindowMessagesTest, MouseMessagesWriteMenuPositionAndButtons) {
    const struct {
        const char* name;
        UINT message;
        LPARAM lParam;
        uint32_t buttonsBefore;
        uint32_t buttons, doubleClicks;
        int32_t x, y;
    } cases[] = {
        {"move is relative to the menu", WM_MOUSEMOVE, Point(512, 400), 0, 0, 0, 352, 400},
        {"left of the client area gives a negative x", WM_MOUSEMOVE, Point(-5, 10), 0, 0, 0, -165, 10},
        {"left down", WM_LBUTTONDOWN, 0, 2, 3, 0, 0, 0},
        {"left up keeps the others", WM_LBUTTONUP, 0, 7, 6, 0, 0, 0},
        {"left double click sets both bits", WM_LBUTTONDBLCLK, 0, 0, 1, 1, 0, 0},
        {"right down", WM_RBUTTONDOWN, 0, 0, 2, 0, 0, 0},
        {"right up", WM_RBUTTONUP, 0, 3, 1, 0, 0, 0},
        {"right double click", WM_RBUTTONDBLCLK, 0, 1, 3, 2, 0, 0},
        {"middle down", WM_MBUTTONDOWN, 0, 0, 4, 0, 0, 0},
        {"middle up", WM_MBUTTONUP, 0, 5, 1, 0, 0, 0},
        {"middle double click", WM_MBUTTONDBLCLK, 0, 0, 4, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // The bits already set show which ones a message keeps.
        CMouseState::Instance().SetButtons(c.buttonsBefore);
        EXPECT_TRUE(HandleMenuWindowMessage(nullptr, c.message, 0, c.lParam));
        EXPECT_EQ(CMouseState::Instance().GetButtons(), c.buttons);
        EXPECT_EQ(CMouseState::Instance().GetDoubleClicks(), c.doubleClicks);
        EXPECT_EQ(CMouseState::Instance().GetX(), c.x);
        EXPECT_EQ(CMouseState::Instance().GetY(), c.y);
    }
}

// A result of 0 means no toolkit code: Tab and digits need Ctrl, and F2, F3, F12, letters and
// Escape have none at all.
TEST_F(WindowMessagesTest, VirtualKeysMapToToolkitCodes) {
    const struct {
        const char* name;
        uint32_t virtualKey;
        bool ctrl;
        uint32_t code;
    } cases[] = {
        {"Ctrl+Tab", VK_TAB, true, 9},        {"plain Tab", VK_TAB, false, 0},
        {"page up", VK_PRIOR, false, 7},      {"page down", VK_NEXT, false, 15},
        {"end", VK_END, false, 14},           {"home", VK_HOME, false, 5},
        {"left", VK_LEFT, false, 11},         {"up", VK_UP, false, 6},
        {"right", VK_RIGHT, false, 12},       {"down", VK_DOWN, false, 10},
        {"insert", VK_INSERT, false, 16},     {"delete", VK_DELETE, false, 17},
        {"Ctrl+0", '0', true, '0'},           {"Ctrl+9", '9', true, '9'},
        {"plain 5", '5', false, 0},           {"F1", 0x70, false, 19},
        {"F2", 0x71, false, 0},               {"F3", 0x72, false, 0},
        {"F4", 0x73, false, 20},              {"F5", 0x74, false, 2},
        {"F6", 0x75, false, 28},              {"F7", 0x76, false, 21},
        {"F8", 0x77, false, 23},              {"F9", 0x78, false, 29},
        {"F10", 0x79, false, 25},             {"F11", 0x7A, false, 26},
        {"F12", 0x7B, false, 0},              {"letter A", 'A', false, 0},
        {"escape", VK_ESCAPE, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetKeyStateTable().ResetAll();
        // Ctrl counts once its scan code is down in the key state table, here the right Ctrl and
        // in the next test the left one.
        if (c.ctrl) GetKeyStateTable().KeyPressed(kScanRightCtrl);
        EXPECT_EQ(TranslateVirtualKey(c.virtualKey), c.code);
    }
}

TEST_F(WindowMessagesTest, KeyAndCharacterMessagesQueueCodesAndTrackScanCodes) {
    // Ctrl down, then Tab: the key message queues 9; Ctrl's own press queues nothing.
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_KEYDOWN, VK_CONTROL, Scan(kScanLeftCtrl)));
    EXPECT_TRUE(GetKeyStateTable().IsKeyDown(kScanLeftCtrl));
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_KEYDOWN, VK_TAB, Scan(15)));
    EXPECT_EQ(Queued(), std::vector<uint32_t>{9});
    // The key-up message clears the scan code again, so the Tab below is pressed without Ctrl.
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_KEYUP, VK_CONTROL, Scan(kScanLeftCtrl)));
    EXPECT_FALSE(GetKeyStateTable().IsKeyDown(kScanLeftCtrl));

    // A plain Tab queues nothing from its key message and 9 from its character message.
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_KEYDOWN, VK_TAB, Scan(15)));
    // Without Ctrl the key message translates Tab to 0 and queues nothing.
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_CHAR, 9, 0));
    EXPECT_EQ(Queued(), std::vector<uint32_t>{9});

    // F5 through the system key message; F2 gives nothing; an extended key lands at 256 + code.
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_SYSKEYDOWN, 0x74, Scan(63)));
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_KEYDOWN, 0x71, Scan(60)));
    // Scan(256 + 77) keeps bit 8 through the 0x1FF mask, which sets the extended bit, and the
    // table tracks the key at index 333.
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_KEYDOWN, VK_RIGHT, Scan(256 + 77)));
    // F2's 0 is not queued, so only F5's 2 and the right arrow's 12 arrive.
    EXPECT_EQ(Queued(), (std::vector<uint32_t>{2, 12}));
    EXPECT_TRUE(GetKeyStateTable().IsKeyDown(256 + 77));
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_SYSKEYUP, VK_RIGHT, Scan(256 + 77)));
    EXPECT_FALSE(GetKeyStateTable().IsKeyDown(256 + 77));

    // Characters queue their low byte; the context-menu message queues 18.
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_SYSCHAR, 0x141, 0));
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, 0x7B, 0, 0));
    EXPECT_EQ(Queued(), (std::vector<uint32_t>{0x41, 18}));
}

// The LPARAM's low word is the hit-test code. HTCLIENT (1) is taken, HTCAPTION (2) is left to the
// game, and an unhandled message such as WM_PAINT also returns false.
TEST_F(WindowMessagesTest, CursorMessageIsTakenOnlyOverTheClientArea) {
    EXPECT_TRUE(HandleMenuWindowMessage(nullptr, WM_SETCURSOR, 0, 1));
    EXPECT_FALSE(HandleMenuWindowMessage(nullptr, WM_SETCURSOR, 0, 2));
    EXPECT_FALSE(HandleMenuWindowMessage(nullptr, WM_PAINT, 0, 0));
}

// True means the menu keeps the close; the session ends in every case.
TEST_F(WindowMessagesTest, CloseEndsTheSessionAndIsPassedOnUnlessDebugModeKeepsIt) {
    const struct {
        const char* name;
        int32_t debugMode;
        bool answer;
    } cases[] = {
        {"passed on to the game", 0, false},
        {"trace mode passes it on too", 4, false},
        {"debug mode 3 keeps it", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each close ends the session, so every case starts it again.
        GetKelvaneState().SetSessionActive(true);
        GetKelvaneState().SetDebugMode(c.debugMode);
        EXPECT_EQ(HandleMenuWindowMessage(nullptr, WM_CLOSE, 0, 0), c.answer);
        EXPECT_FALSE(GetKelvaneState().IsSessionActive());
    }
}

TEST_F(WindowMessagesTest, WithoutSessionEveryMessageIsRefusedAndChangesNothing) {
    GetKelvaneState().SetSessionActive(false);
    const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR, WM_SETCURSOR, WM_CLOSE};
    for (UINT m : messages) {
        SCOPED_TRACE(m);
        // VK_F1 + 4 is F5 and Point(300, 200) is a position, which would queue a code and move the
        // mouse if a session were active.
        EXPECT_FALSE(HandleMenuWindowMessage(nullptr, m, VK_F1 + 4, Point(300, 200)));
    }
    // Nothing reached the shared state: no buttons, x still 0 and no queued codes.
    EXPECT_EQ(CMouseState::Instance().GetButtons(), 0u);
    EXPECT_EQ(CMouseState::Instance().GetX(), 0);
    EXPECT_EQ(GetKeyStateTable().GetQueuedCount(), 0u);
}

// With the seen flag cleared, the next message takes the pointer from the platform source, but
// only when the window under it is the one the message came for. Over the game that gives 500 -
// 160 = 340 and y 300; otherwise the position stays 0, 0.
TEST_F(WindowMessagesTest, TheFirstMessageOfASessionPlacesTheCursorFromTheWindowUnderIt) {
    // The headless source lets the test place the pointer itself.
    ASSERT_TRUE(platform::startPointerSource("headless"));
    HWND game = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    HWND other = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000));
    const struct {
        const char* name;
        HWND under;
        int32_t x, y;  // the menu position afterwards (offsets 160, 0)
    } cases[] = {
        {"over the game window", game, 340, 300},
        {"over another window of the game", other, 0, 0},
        {"over no window of the game", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        Reset();
        // Clearing the flag makes this message the session's first again.
        SetMenuMouseSeen(false);
        platform::PointerOver over;
        over.window = c.under;
        over.client = POINT{500, 300};
        over.clientRect = RECT{0, 0, 1280, 720};
        platform::headlessPointerSource()->place(over);
        // A key message carries no position of its own.
        EXPECT_TRUE(HandleMenuWindowMessage(game, WM_KEYUP, 0, Scan(30))) << c.name;
        // The flag is set in every case, even when no position was taken.
        EXPECT_TRUE(WasMenuMouseSeen()) << c.name;
        EXPECT_EQ(CMouseState::Instance().GetX(), c.x) << c.name;
        EXPECT_EQ(CMouseState::Instance().GetY(), c.y) << c.name;
    }
    // Later messages of the session do not read it again.
    platform::PointerOver moved;
    moved.window = game;
    moved.client = POINT{900, 10};
    moved.clientRect = RECT{0, 0, 1280, 720};
    platform::headlessPointerSource()->place(moved);
    HandleMenuWindowMessage(game, WM_KEYUP, 0, Scan(30));
    // x stays at the last case's 0, not 900 - 160 = 740, because the flag is already set.
    EXPECT_EQ(CMouseState::Instance().GetX(), 0);
    platform::stopPointerSource();
}

}  // namespace
