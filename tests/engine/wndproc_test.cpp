// The window procedure with synthetic messages: who receives mouse, keys and characters and in
// which order, what input switches block, focus, mouse leave, close and music notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine_spine_helpers.h"
#include "platform/Window.h"

namespace {

// Builds the labels that the expected lists spell out, for example xy("move", 3, 4) gives
// "move(3,4)".
std::string xy(const char* what, int x, int y) { return std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
// Single-value form of the same label, for example arg("keyDown", 37) gives "keyDown(37)".
std::string arg(const char* what, int v) { return std::string(what) + "(" + std::to_string(v) + ")"; }

// Records each screen callback as one label in a shared vector, so a test can check which calls
// arrived and in what order. The route calls from LoggingRoutes go into the same vector.
struct LoggingListener : ScreenListener {
    explicit LoggingListener(std::vector<std::string>* out) : out(out) {}
    void onFocusLost() override { out->push_back("focusLost"); }
    void onFocusGained() override { out->push_back("focusGained"); }
    void onMouseLeave() override { out->push_back("mouseLeave"); }
    void onMouseMove(int x, int y) override { out->push_back(xy("move", x, y)); }
    void onLeftButtonDown(int x, int y) override { out->push_back(xy("leftDown", x, y)); }
    void onLeftButtonUp(int x, int y) override { out->push_back(xy("leftUp", x, y)); }
    void onRightButtonDown(int x, int y) override { out->push_back(xy("rightDown", x, y)); }
    void onRightButtonUp(int x, int y) override { out->push_back(xy("rightUp", x, y)); }
    void onKeyDown(int key) override { out->push_back(arg("keyDown", key)); }
    void onKeyUp(int key) override { out->push_back(arg("keyUp", key)); }
    void onChar(int code) override { out->push_back(arg("char", code)); }
    void onQuit() override { out->push_back("quit"); }
    void onMusicFinished(Music*) override { out->push_back("musicFinished"); }
    std::vector<std::string>* out;
};

// Stands in for the engine's input routes and logs into the same vector as the listener. Its
// console is only the open flag, which consoleToggle flips and consoleIsOpen reports.
struct LoggingRoutes : InputRoutes {
    explicit LoggingRoutes(std::vector<std::string>* out) : out(out) {}
    void consoleToggle(Engine&) override {
        open = !open;
        out->push_back(open ? "console:open" : "console:closed");
    }
    bool consoleIsOpen(Engine&) override { return open; }
    void consoleChar(Engine&, int code) override { out->push_back(arg("console:char", code)); }
    void textNodesChar(Engine&, int code) override { out->push_back(arg("texts:char", code)); }
    void widgetsMouse(Engine&, MouseKind kind, int x, int y) override {
        // The label is picked by the integer value of kind; the first test pairs each mouse
        // message with the label at that position.
        static const char* names[] = {"widgets:move", "widgets:leftPress", "widgets:leftRelease",
                                      "widgets:rightPress", "widgets:rightRelease"};
        out->push_back(xy(names[static_cast<int>(kind)], x, y));
    }
    void widgetsKeyDown(Engine&, int key) override { out->push_back(arg("widgets:keyDown", key)); }
    void widgetsKeyUp(Engine&, int key) override { out->push_back(arg("widgets:keyUp", key)); }
    void widgetsChar(Engine&, int code) override { out->push_back(arg("widgets:char", code)); }
    std::vector<std::string>* out;
    // Tests may set this directly to start a case with the console open; that writes no log entry,
    // unlike consoleToggle.
    bool open = false;
};

class WndProc : public ::testing::Test {
protected:
    // Every test starts with both loggers installed, so each delivery leaves an entry in the log.
    void SetUp() override {
        e().setListener(&listener);
        e().setInputRoutes(&routes);
        e().state().running_ = true;  // mouse input counts only while the loop runs
    }
    // The routes die with the fixture, so the engine is left with no pointer to them.
    void TearDown() override { e().setInputRoutes(nullptr); }
    Engine& e() { return h.engine(); }
    // SendMessage runs the window procedure before returning, so the log is complete as soon as
    // send returns; the result is the procedure's LRESULT.
    LRESULT send(UINT msg, WPARAM w, LPARAM l) { return SendMessage(e().getWindowHandle(), msg, w, l); }
    // Dispatches whatever is queued for the window; the focus test calls it after each SetFocus so
    // that each change is handled before the next one.
    void pump() {
        MSG m;
        while (PeekMessage(&m, e().getWindowHandle(), true)) DispatchMessage(&m);
    }

    HeadlessEngine h;
    // Declared before listener and routes because their initialisers take its address; it is built
    // before them and destroyed after them.
    std::vector<std::string> log;
    LoggingListener listener{&log};
    LoggingRoutes routes{&log};
};

// The cases share one engine and run in order, so the button flags carry over: after the left
// press left is true, the right press adds right (true, true), and each release clears only its
// own button.
TEST_F(WndProc, MouseReachesListenerThenWidgetsAndSetsButtonFlags) {
    struct Case {
        UINT msg;
        std::vector<std::string> expected;
        bool left;
        bool right;
    } cases[] = {
        {WM_MOUSEMOVE, {"move(3,4)", "widgets:move(3,4)"}, false, false},
        {WM_LBUTTONDOWN, {"leftDown(3,4)", "widgets:leftPress(3,4)"}, true, false},
        {WM_RBUTTONDOWN, {"rightDown(3,4)", "widgets:rightPress(3,4)"}, true, true},
        {WM_LBUTTONUP, {"leftUp(3,4)", "widgets:leftRelease(3,4)"}, false, true},
        {WM_RBUTTONUP, {"rightUp(3,4)", "widgets:rightRelease(3,4)"}, false, false},
    };
    for (const Case& c : cases) {
        log.clear();
        // MAKELPARAM(3, 4) puts x = 3 in the low word and y = 4 in the high word.
        EXPECT_EQ(send(c.msg, 0, MAKELPARAM(3, 4)), 0) << c.msg;
        EXPECT_EQ(log, c.expected) << c.msg;
        EXPECT_EQ(e().isLeftButtonDown(), c.left) << c.msg;
        EXPECT_EQ(e().isRightButtonDown(), c.right) << c.msg;
    }
}

TEST_F(WndProc, CoordinatesAreUnsignedHalvesOfLParam) {
    // -1 in sixteen bits reads as 65535, and 70000 - 65536 = 4464, so both halves come back as
    // unsigned words.
    send(WM_MOUSEMOVE, 0, MAKELPARAM(-1, 70000));
    EXPECT_EQ(log.at(0), "move(65535,4464)");
}

// With input off, the listener and the widgets see none of the four messages, and neither button
// flag is set.
TEST_F(WndProc, DisabledInputBlocksClicksKeysAndCharacters) {
    e().disableInput();
    EXPECT_FALSE(e().isInputEnabled());
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    send(WM_RBUTTONDOWN, 0, MAKELPARAM(1, 1));
    send(WM_KEYDOWN, 'A', makeKeyLParam(1, 0x1E, false, false));
    send(WM_CHAR, 'a', 1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(e().isLeftButtonDown());
    EXPECT_FALSE(e().isRightButtonDown());
    e().enableInput();
    // Made before the screen was seen taking input again; once it has shown, presses count.
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_FALSE(e().isLeftButtonDown());
    // One present is not enough: a press made after only the first render is still swallowed (see
    // the next test), so the press counts only after two renders.
    e().render();
    e().render();
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_TRUE(e().isLeftButtonDown());
}

// A click acts only on the screen it was pressed on. A change of screen (another listener, or input
// turned off and on) swallows the release of a press made before it, a press made before the
// changed screen was presented and seen (a message made during the pass that first presents it
// is handled after that present), and the second click of a double click whose first click the
// other screen took. Presses made once the screen has shown take their course.
TEST_F(WndProc, AClickActsOnlyOnTheScreenItWasPressedOn) {
    // A second screen with its own log, so a swallowed or misdirected entry shows up on one side
    // or the other.
    std::vector<std::string> otherLog;
    LoggingListener other{&otherLog};
    const std::vector<std::string> click = {"leftDown(1,1)", "widgets:leftPress(1,1)", "leftUp(1,1)",
                                            "widgets:leftRelease(1,1)"};
    const std::vector<std::string> pressOnly = {"leftDown(1,1)", "widgets:leftPress(1,1)"};
    // Steps: "down", "up", "double" (the second press of a double click), "screen" (another
    // listener), "input" (off and on), "frame" (one frame presented).
    const struct {
        const char* name;
        std::vector<const char*> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"a click on one screen", {"down", "up"}, click},
        {"a double click on one screen", {"down", "up", "double", "up"},
         {click[0], click[1], click[2], click[3], click[0], click[1], click[2], click[3]}},
        {"released after another screen took the input", {"down", "screen", "frame", "frame", "up"}, pressOnly},
        {"released after input went off and on", {"down", "input", "frame", "frame", "up"}, pressOnly},
        {"pressed before the new screen was presented", {"screen", "down", "up"}, {}},
        {"pressed in the pass that first presents it", {"screen", "frame", "down", "up"}, {}},
        {"pressed once the new screen has shown", {"screen", "frame", "frame", "down", "up"}, click},
        {"a double click begun on the other screen", {"down", "up", "screen", "frame", "frame", "double", "up"}, click},
        {"a double click begun before input went off and on", {"down", "up", "input", "frame", "frame", "double", "up"},
         click},
    };
    // Carried across cases, so each "screen" step switches to whichever listener the last switch
    // did not install. The merged and sorted logs make the expected lists independent of which one
    // holds the input.
    bool onOther = false;
    for (const auto& c : cases) {
        // Every case starts on a screen that has shown.
        e().render();
        e().render();
        log.clear();
        otherLog.clear();
        for (const char* step : c.steps) {
            const std::string s = step;
            // Presses carry MK_LBUTTON in wParam and the release sends 0.
            if (s == "down") send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
            if (s == "double") send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
            if (s == "up") send(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
            if (s == "frame") e().render();
            if (s == "input") {
                e().disableInput();
                e().enableInput();
            }
            if (s == "screen") {
                onOther = !onOther;
                e().setListener(onOther ? &other : &listener);
            }
        }
        std::vector<std::string> got = log;
        // The listener's entries went to whichever screen had the input; the widgets' to the log.
        got.insert(got.end(), otherLog.begin(), otherLog.end());
        // Sorting gives up the order, which the first test already checks, so that only the set of
        // entries is compared.
        std::sort(got.begin(), got.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.name;
        // Every case must end with the button released or the release swallowed; a flag left set
        // would carry into the next case.
        EXPECT_FALSE(e().isLeftButtonDown()) << c.name;
    }
}

TEST_F(WndProc, MouseWaitsForTheLoopButKeysDoNot) {
    // Cleared after SetUp set it: the press is dropped with no entry and no flag, while the space
    // key (32) still reaches the listener and then the widgets.
    e().state().running_ = false;
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    send(WM_KEYDOWN, VK_SPACE, makeKeyLParam(1, 0x39, false, false));
    EXPECT_EQ(log, (std::vector<std::string>{"keyDown(32)", "widgets:keyDown(32)"}));
    EXPECT_FALSE(e().isLeftButtonDown());
}

// Only a key down that reports a repeat count of exactly one is delivered. The key up with the
// same count goes through in every case, so releases are never lost.
TEST_F(WndProc, KeyDownWithRepeatCountAboveOneIsIgnored) {
    struct Case {
        unsigned repeat;
        bool delivered;
    } cases[] = {{1, true}, {2, false}, {5, false}, {0, false}};
    for (const Case& c : cases) {
        log.clear();
        send(WM_KEYDOWN, VK_LEFT, makeKeyLParam(c.repeat, 0x4B, true, false));
        send(WM_KEYUP, VK_LEFT, makeKeyLParam(c.repeat, 0x4B, true, true));
        std::vector<std::string> expected;
        if (c.delivered) expected = {"keyDown(37)", "widgets:keyDown(37)"};
        expected.push_back("keyUp(37)");
        expected.push_back("widgets:keyUp(37)");
        EXPECT_EQ(log, expected) << "repeat " << c.repeat;
    }
}

// Characters are offered to the console first. When it does not take them, the order is texts,
// widgets, listener. 126 is the tilde, 96 the grave, and 'x', 'q', 'z' are 120, 113, 122.
TEST_F(WndProc, CharactersReachTheRightReceivers) {
    struct Case {
        const char* name;
        bool consoleEnabled;
        bool consoleOpen;
        bool inputEnabled;
        int code;
        std::vector<std::string> expected;
    } cases[] = {
        {"no console: texts, widgets, listener", false, false, true, 'x',
         {"texts:char(120)", "widgets:char(120)", "char(120)"}},
        {"no console: tilde is a character", false, false, true, 126,
         {"texts:char(126)", "widgets:char(126)", "char(126)"}},
        {"console closed: tilde opens it", true, false, true, 126, {"console:open"}},
        {"console closed: grave opens it", true, false, true, 96, {"console:open"}},
        {"console open: grave closes it", true, true, true, 96, {"console:closed"}},
        {"console open: characters go to its line", true, true, true, 'q', {"console:char(113)"}},
        {"console closed: characters go on", true, false, true, 'q',
         {"texts:char(113)", "widgets:char(113)", "char(113)"}},
        {"input off: the console still toggles", true, false, false, 126, {"console:open"}},
        {"input off: the open console still edits", true, true, false, 'z', {"console:char(122)"}},
        {"input off: nothing else", true, false, false, 'z', {}},
    };
    for (const Case& c : cases) {
        log.clear();
        // Each case sets all three switches itself, so no case depends on what the one before it
        // left.
        e().state().consoleEnabled_ = c.consoleEnabled;
        routes.open = c.consoleOpen;
        if (c.inputEnabled)
            e().enableInput();
        else
            e().disableInput();
        send(WM_CHAR, static_cast<WPARAM>(c.code), 1);
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// The first SetFocus gives the window focus, so the log starts with focusGained, not focusLost.
TEST_F(WndProc, FocusLossAndRegainReachTheListener) {
    HWND w = e().getWindowHandle();
    SetFocus(w);
    pump();
    SetFocus(nullptr);
    pump();
    SetFocus(w);
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"focusGained", "focusLost", "focusGained"}));
}

// Both buttons are pressed while running, so both flags are set before the leave.
TEST_F(WndProc, MouseLeaveClearsTheButtons) {
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    send(WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
    log.clear();
    send(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(e().isLeftButtonDown());
    EXPECT_FALSE(e().isRightButtonDown());
    EXPECT_EQ(log, (std::vector<std::string>{"mouseLeave"}));
    // Not running: the leave is ignored and the flag stays.
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    // Switched off after the press, so the press was counted, and the leave that follows must not
    // clear it.
    e().state().running_ = false;
    send(WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(e().isLeftButtonDown());
}

// WM_CLOSE only stops the engine and tells the listener; the window handle stays valid.
TEST_F(WndProc, CloseStopsTheEngineAndKeepsTheWindow) {
    send(WM_CLOSE, 0, 0);
    EXPECT_FALSE(e().isRunning());
    EXPECT_TRUE(IsWindow(e().getWindowHandle()));
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
}

// The notification with wParam 4 leaves no entry, while MCI_NOTIFY_SUCCESSFUL gives exactly one
// musicFinished.
TEST_F(WndProc, MusicNotificationOnlyForASuccessfulEnd) {
    send(MM_MCINOTIFY, 4, 0);
    EXPECT_TRUE(log.empty());
    send(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"musicFinished"}));
}

// The log is filled by the time the call returns, and the peek afterwards finds nothing queued for
// the window.
TEST_F(WndProc, PostWindowMessageCallsTheProcedureAtOnce) {
    e().postWindowMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(9, 8));
    EXPECT_EQ(log, (std::vector<std::string>{"leftDown(9,8)", "widgets:leftPress(9,8)"}));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, e().getWindowHandle(), false));
}

// With the routes reset to nullptr the engine uses its own routes, so no route labels appear; only
// the listener logs. The tilde leaves no entry at all, and 'k' (107) reaches the listener once.
TEST_F(WndProc, TheEnginesOwnRoutesReachEditableTextsBeforeTheListener) {
    e().setInputRoutes(nullptr);
    Text* editing = e().createText();
    Text* idle = e().createText();
    // Only the first text is checked for creation; both get the same allowed characters "kq".
    ASSERT_NE(editing, nullptr);
    e().textSetEditChars(editing, "kq");
    e().textSetEditChars(idle, "kq");
    e().textEnableEdit(editing, true);
    e().state().consoleEnabled_ = true;
    send(WM_CHAR, 126, 1);  // the console that is not there stays closed and takes the tilde
    send(WM_CHAR, 'k', 1);
    EXPECT_EQ(log, (std::vector<std::string>{"char(107)"}));
    // Only the text with editing enabled takes the character; the idle one stays empty even though
    // 'k' is allowed for it.
    EXPECT_TRUE(e().textGetText(editing) == FixedString("k"));
    EXPECT_TRUE(e().textGetText(idle).empty());
    // The texts come from the engine and are handed back before the fixture ends.
    e().releaseText(editing);
    e().releaseText(idle);
}

}  // namespace
