// Routing of presses, releases, moves, keys and shortcuts through a screen driven by writes to the
// mouse state and key table and by frame ticks.
#include "ToolkitFixture.h"

#include <functional>

#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/window/WindowLook.h"

class EventRoutingTest : public ToolkitTest {};

// Each case builds its scene, moves the mouse over the press point and ticks. The log is then
// cleared so hover events do not count, and only the press is checked.
TEST_F(EventRoutingTest, PressesFollowTheFrontToBackWalk)
{
    struct Case {
        const char* name;
        std::function<void(EventRoutingTest&)> scene;
        JPoint press;
        const char* expected;
    };
    // The back window covers (5, 5) and would consume the press, but the modal dialog at (50, 50,
    // 60, 60) takes it although the point is outside it. The back window logs nothing.
    const Case cases[] = {
        {"a modal front child takes a press outside itself",
         [](EventRoutingTest& t) {
             RecordingWindow* back = t.AddRecorder(t.screen.get(), "back", Rect{0, 0, 100, 100});
             back->consumeDown = true;
             RecordingWindow* dialog = new RecordingWindow(t.screen.get(), "modal", &t.log);
             dialog->SetRect(Rect{50, 50, 60, 60});
             dialog->SetModal(true);
             t.screen->AddChildInFront(dialog, 0, nullptr, 0, 0, 0);
         },
         JPoint{5, 5}, "modal:down0"},
        {"a hidden modal child still stops the walk",
         [](EventRoutingTest& t) {
             RecordingWindow* hidden = t.AddRecorder(t.screen.get(), "hidden", Rect{0, 0, 100, 100});
             hidden->SetModal(true);
             hidden->Show(false, false);
             RecordingWindow* back = t.AddRecorder(t.screen.get(), "back", Rect{0, 0, 100, 100});
             back->consumeDown = true;
         },
         JPoint{5, 5}, ""},
        {"the first hit child consumes; windows behind see nothing",
         [](EventRoutingTest& t) {
             // Children added earlier sit further in front. "front" covers only (0, 0, 10, 10) and
             // misses (50, 50), so "middle" is the first hit and its consume hides the press from
             // "back".
             t.AddRecorder(t.screen.get(), "front", Rect{0, 0, 10, 10})->consumeDown = true;
             t.AddRecorder(t.screen.get(), "middle", Rect{0, 0, 100, 100})->consumeDown = true;
             t.AddRecorder(t.screen.get(), "back", Rect{0, 0, 100, 100})->consumeDown = true;
         },
         JPoint{50, 50}, "middle:down0"},
        {"a child that does not consume lets the press go on",
         [](EventRoutingTest& t) {
             // "front" is hit but does not consume, so the same press goes on to "back"; the log
             // shows the front-to-back order.
             t.AddRecorder(t.screen.get(), "front", Rect{0, 0, 100, 100});
             t.AddRecorder(t.screen.get(), "back", Rect{0, 0, 100, 100})->consumeDown = true;
         },
         JPoint{50, 50}, "front:down0 back:down0"},
        {"disabled children are skipped",
         [](EventRoutingTest& t) {
             t.AddRecorder(t.screen.get(), "off", Rect{0, 0, 100, 100})->SetEnabled(false);
             t.AddRecorder(t.screen.get(), "on", Rect{0, 0, 100, 100})->consumeDown = true;
         },
         JPoint{50, 50}, "on:down0"},
    };
    for (const Case& c : cases) {
        MakeScreen();
        c.scene(*this);
        log.clear();
        MoveMouse(c.press.x, c.press.y);
        Tick();
        log.clear();
        PressButton(0);
        Tick();
        EXPECT_EQ(Joined(), c.expected) << c.name;
        // The button is released and ticked before the screen goes, so no button stays held into
        // the next case.
        ReleaseButton(0);
        Tick();
        screen.reset();
        log.clear();
    }
}

TEST_F(EventRoutingTest, APressActivatesTheChildItReachesOnce)
{
    MakeScreen();
    // Only b contains (25, 5). Its consumed press brings it to the front and gives it the focus,
    // and a stays unfocused.
    RecordingWindow* a = AddRecorder(screen.get(), "a", Rect{0, 0, 10, 10});
    RecordingWindow* b = AddRecorder(screen.get(), "b", Rect{20, 0, 30, 10});
    b->consumeDown = true;
    MoveMouse(25, 5);
    PressButton(0);
    Tick();
    EXPECT_EQ(screen->GetFirstChild(), b);
    EXPECT_TRUE(b->HasFocus());
    EXPECT_FALSE(a->HasFocus());
}

TEST_F(EventRoutingTest, AReleaseReachesTheCaptorAfterTheMouseLeftIt)
{
    MakeScreen();
    // The panel captures the drag at (5, 5). The release then happens at (150, 150) over "other",
    // which would consume a release, yet the release still reaches the panel.
    RecordingWindow* panel = AddRecorder(screen.get(), "panel", Rect{0, 0, 20, 20});
    panel->takeDrag = true;
    AddRecorder(screen.get(), "other", Rect{100, 100, 200, 200})->consumeUp = true;
    MoveMouse(5, 5);
    Tick();
    PressButton(0);
    Tick();
    MoveMouse(150, 150);
    Tick();
    ReleaseButton(0);
    Tick();
    // The press offers a drag; the cursor refresh after it moves by nothing while captured.
    EXPECT_EQ(Joined(),
              "panel:down0 panel:drag5,5/0,0/1 panel:drag5,5/0,0/1 panel:drag150,150/145,145/1 panel:released1");
    // In the log, the last drag reports the offset from the press point: 150 - 5 = 145 on each
    // axis. Once released, the panel holds no captured buttons.
    EXPECT_EQ(panel->GetCapturedButtons(), 0u);
}

TEST_F(EventRoutingTest, EscapeCancelsACaptureAndPutsTheMouseBack)
{
    MakeScreen();
    RecordingWindow* panel = AddRecorder(screen.get(), "panel", Rect{0, 0, 50, 50});
    panel->takeDrag = true;
    MoveMouse(7, 8);
    Tick();
    PressButton(0);
    Tick();
    MoveMouse(30, 30);
    Tick();
    log.clear();
    TypeKey(kKeyEscape);
    // Escape reaches the panel only when it holds the focus, which its press gave it.
    Tick();
    // The panel logs the cancel, and the mouse is put back to (7, 8), where the press began, not
    // left at (30, 30).
    EXPECT_EQ(Joined(), "panel:cancelled1");
    EXPECT_EQ(CMouseState::Instance().GetX(), 7);
    EXPECT_EQ(CMouseState::Instance().GetY(), 8);
    EXPECT_EQ(panel->GetCapturedButtons(), 0u);
}

TEST_F(EventRoutingTest, TabMovesTheFocusOnlyAmongSeveralChildren)
{
    struct Case {
        const char* name;
        int children;
        bool shift;
        const char* focused;
        bool consumed;
    };
    // With one child, Tab is not consumed and stays on "a". With three, Tab moves to "b", and
    // Shift+Tab from "a" wraps back to "c".
    const Case cases[] = {
        {"single child keeps tab", 1, false, "a", false},
        {"tab moves forward", 3, false, "b", true},
        {"shift tab moves back", 3, true, "c", true},
    };
    for (const Case& c : cases) {
        MakeScreen();
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < c.children; ++i)
            AddRecorder(screen.get(), names[i], Rect{0, 0, 5, 5})->SetFocusable(true);
        if (c.shift)
            GetKeyStateTable().KeyPressed(kScanLeftShift);
        // The base class handler is called directly, so the screen's own override of OnKeyDown is
        // not part of what is tested.
        EXPECT_EQ(screen->CJWindow::OnKeyDown(kKeyTab), c.consumed) << c.name;
        EXPECT_STREQ(screen->GetFirstChild()->GetText(), c.focused) << c.name;
        EXPECT_EQ(IsFocusVisible(), c.children > 1) << c.name;
        // The key table and the focus-visible flag are shared state, so both are reset before the
        // next case builds its screen.
        GetKeyStateTable().ResetAll();
        SetFocusVisible(false);
        screen.reset();
    }
}

TEST_F(EventRoutingTest, ShortcutsActivateTheirTargetOrComplain)
{
    struct Case {
        const char* name;
        bool labelFirst;
        bool targetEnabled;
        const char* expected;
        const char* sound;
    };
    // Alt plus the letter after '&' triggers the shortcut. A disabled match plays the error sound
    // instead of activating. The label "&Name" passes Alt+N to the control added after it.
    const Case cases[] = {
        {"enabled control acts", false, true, "&ok:activate", ""},
        {"only a disabled control matches", false, false, "", "Player Error.wav"},
        {"a label selects the control after it", true, true, "field:activate", ""},
    };
    for (const Case& c : cases) {
        MakeScreen();
        sounds.sounds.clear();
        if (c.labelFirst) {
            RecordingWindow* label = AddRecorder(screen.get(), "&Name", Rect{0, 0, 5, 5});
            (void)label;
            RecordingWindow* field = AddRecorder(screen.get(), "field", Rect{0, 0, 5, 5});
            field->SetFocusable(true);
        } else {
            RecordingWindow* ok = AddRecorder(screen.get(), "&ok", Rect{0, 0, 5, 5});
            ok->SetFocusable(true);
            ok->SetEnabled(c.targetEnabled);
        }
        log.clear();
        GetKeyStateTable().KeyPressed(kScanLeftAlt);
        TypeKey(c.labelFirst ? 'n' : 'o');
        Tick();
        EXPECT_EQ(Joined(), c.expected) << c.name;
        // Only the first sound heard is compared. An empty string stands for silence.
        const std::string heard = sounds.sounds.empty() ? "" : sounds.sounds.front();
        EXPECT_EQ(heard, c.sound) << c.name;
        GetKeyStateTable().ResetAll();
        screen.reset();
        log.clear();
    }
}

TEST_F(EventRoutingTest, AnAltKeyNoShortcutTakesReachesTheFocusedChild)
{
    MakeScreen();
    RecordingWindow* field = AddRecorder(screen.get(), "field", Rect{0, 0, 5, 5});
    field->consumeKey = true;
    GetKeyStateTable().KeyPressed(kScanRightAlt);
    TypeKey('z');
    Tick();
    // No child's text has "&z", so Alt+Z falls through to the field as an ordinary key; 122 is the
    // character code of 'z'.
    EXPECT_EQ(Joined(), "field:key122");
}

TEST_F(EventRoutingTest, DoubleClicksReplaceOrPrecedeThePress)
{
    struct Case {
        const char* name;
        bool consume;
        bool pressToo;
        const char* expected;
    };
    // A consumed double click replaces the press unless the window asks for the press as well. An
    // unconsumed one is followed by the ordinary press.
    const Case cases[] = {
        {"consumed alone", true, false, "w:double0"},
        {"consumed and asking for the press", true, true, "w:double0 w:down0"},
        {"not consumed", false, false, "w:double0 w:down0"},
    };
    for (const Case& c : cases) {
        MakeScreen();
        RecordingWindow* w = AddRecorder(screen.get(), "w", Rect{0, 0, 50, 50});
        w->consumeDouble = c.consume;
        w->askPressToo = c.pressToo;
        w->consumeDown = true;
        MoveMouse(10, 10);
        Tick();
        log.clear();
        CMouseState& mouse = CMouseState::Instance();
        // The button and the double click are written straight into the mouse state, so both
        // arrive in the same tick.
        mouse.SetButtons(1);
        mouse.SetDoubleClicks(1);
        Tick();
        EXPECT_EQ(Joined(), c.expected) << c.name;
        // Reported once.
        log.clear();
        Tick();
        // The button is still held, but neither the double click nor the press is reported a
        // second time.
        EXPECT_EQ(Joined(), "") << c.name;
        mouse.SetButtons(0);
        Tick();
        screen.reset();
        log.clear();
    }
}

TEST_F(EventRoutingTest, DisabledInputFreezesTheTree)
{
    MakeScreen();
    RecordingWindow* w = AddRecorder(screen.get(), "w", Rect{0, 0, 50, 50});
    w->consumeDown = true;
    screen->SetInputEnabled(false);
    MoveMouse(10, 10);
    PressButton(0);
    TypeKey('a');
    Tick();
    EXPECT_TRUE(log.empty());
    screen->SetInputEnabled(true);
    Tick();
    // While input is off, nothing is logged. Once it returns, the held press and the typed key are
    // both delivered in one tick, in that order.
    EXPECT_EQ(Joined(), "w:down0 w:key97");
}

TEST_F(EventRoutingTest, AutoRepeatFiresAfterTheDelayThenPerIntervalWhileOverTheWindow)
{
    MakeScreen();
    RecordingWindow* w = AddRecorder(screen.get(), "w", Rect{0, 0, 50, 50});
    w->consumeDown = true;
    w->armRepeat = true;
    MoveMouse(10, 10);
    Tick();
    PressButton(0);
    Tick(0.0);
    log.clear();
    // The press arms a 0.5 delay. A tick of exactly 0.5 is not past it, and 0.01 more gives the
    // first repeat.
    Tick(0.5);  // exactly the delay: not yet past it
    EXPECT_EQ(Joined(), "");
    Tick(0.01);
    EXPECT_EQ(Joined(), "w:repeat0");
    Tick(0.1);
    // Together these two ticks pass the 0.1 interval once, giving one more repeat.
    Tick(0.001);
    EXPECT_EQ(Joined(), "w:repeat0 w:repeat0");
    // Off the window the calls stop, the timer does not.
    MoveMouse(100, 100);
    Tick(0.2);
    EXPECT_EQ(Joined(), "w:repeat0 w:repeat0");
    // With the mouse off the window, 0.2 passes with no repeat call, but the screen still counts
    // this tick as an auto-repeat tick.
    EXPECT_TRUE(screen->IsAutoRepeatTick());
    MoveMouse(10, 10);
    Tick(0.001);
    Tick(0.1);
    // Back over the window, the 0.101 passed brings one more repeat.
    EXPECT_EQ(Joined(), "w:repeat0 w:repeat0 w:repeat0");
}

TEST_F(EventRoutingTest, InsertAndDeleteBecomeEditCommands)
{
    struct Case {
        const char* name;
        uint32_t scan;
        uint32_t key;
        bool consumed;
        const char* expected;
    };
    // Shift+Insert pastes and Ctrl+Insert copies. Insert alone is not consumed. The paste key
    // pastes without any modifier.
    const Case cases[] = {
        {"shift insert pastes", kScanLeftShift, kKeyInsert, true, "w:paste1"},
        {"ctrl insert copies", kScanRightCtrl, kKeyInsert, true, "w:copy1"},
        {"insert alone", 0, kKeyInsert, false, ""},
        {"ctrl v pastes", 0, kKeyPaste, true, "w:paste1"},
    };
    for (const Case& c : cases) {
        MakeScreen();
        AddRecorder(screen.get(), "w", Rect{0, 0, 5, 5});
        log.clear();
        if (c.scan)
            GetKeyStateTable().KeyPressed(c.scan);
        EXPECT_EQ(screen->OnKeyDown(c.key), c.consumed) << c.name;
        // Only paste and copy entries are kept from the log, so any other event the recorder logs
        // does not change the comparison.
        std::string seen;
        for (const std::string& e : log)
            if (e.find("paste") != std::string::npos || e.find("copy") != std::string::npos)
                seen += e;
        EXPECT_EQ(seen, c.expected) << c.name;
        GetKeyStateTable().ResetAll();
        screen.reset();
        log.clear();
    }
}

TEST_F(EventRoutingTest, TheHoverChildGivesTheCursor)
{
    TestSequence pointer, finger;
    // Shape 0 is the pointer and shape 23 the finger. The hovered "link" asks for 23, so the mouse
    // takes the finger image.
    SetCursorShapeImage(0, AsSequence(pointer));
    SetCursorShapeImage(23, AsSequence(finger));
    MakeScreen();
    AddRecorder(screen.get(), "link", Rect{10, 10, 20, 20})->cursorShape = 23;
    CMouseState& mouse = CMouseState::Instance();
    mouse.SetCursorImage(AsSequence(pointer), true, false);
    MoveMouse(15, 15);
    Tick();
    EXPECT_EQ(mouse.GetCursorImage(), AsSequence(finger));
    MoveMouse(100, 100);
    Tick();
    EXPECT_EQ(mouse.GetCursorImage(), AsSequence(finger)) << "no hover child: no cursor returned";
    // Cursor shapes are shared state and are cleared so later tests start without them.
    ClearCursorShapes();
}

TEST_F(EventRoutingTest, ATooltipNearTheCornerStaysThreePixelsInside)
{
    MakeScreen(200, 100);
    CJWindow* w = AddRecorder(screen.get(), "w", Rect{0, 0, 5, 5});
    // "tip" asked for at (195, 95) would run past the 200 by 100 screen, so it is moved left and
    // up. Its rectangle is 20 wide (198 - 178) and 17 high (98 - 81).
    screen->ShowTooltip(1, w, CRefString("tip"), 195, 95);
    Rect r;
    ASSERT_TRUE(screen->GetTooltipRect(r));
    // 3 characters of 6 pixels by one 15-pixel line, grown by one pixel.
    EXPECT_EQ(r, (Rect{178, 81, 198, 98}));
    screen->ShowTooltip(1, w, CRefString("tip"), 1, 95);
    screen->HideTooltip();
    screen->ShowTooltip(1, w, CRefString("tip"), 1, 95);
    ASSERT_TRUE(screen->GetTooltipRect(r));
    EXPECT_EQ(r.x1, 1) << "moved right to start 2 pixels in";
    EXPECT_EQ(r.y2, 111) << "not moved up when moved right";
    screen->HideTooltip();
    // After a hide, no tooltip rectangle is reported.
    EXPECT_FALSE(screen->GetTooltipRect(r));
}

TEST_F(EventRoutingTest, AWheelTheVerticalBarCannotTakeGoesToTheHorizontalOne)
{
    // The view's bars are its own children, but not focused ones (the view is not the screen's
    // first child), and the wheel is sent away from them: only the window's own bars may take it.
    struct Case {
        const char* name;
        int32_t contentWidth, contentHeight;
        bool vertical, horizontal;
        bool taken;
        int32_t scrollX, scrollY;
    };
    // A 100 by 80 view gets a bar only on an axis its content exceeds. 300 by 60 gives only a
    // horizontal bar, 50 by 40 gives none, and 300 by 300 gives both.
    const Case cases[] = {
        {"no vertical bar: the horizontal one scrolls", 300, 60, false, true, true, 120, 0},
        {"no bars at all: nobody takes it", 50, 40, false, false, false, 0, 0},
        {"both bars: the vertical one scrolls", 300, 300, true, true, true, 0, 120},
    };
    for (const Case& c : cases) {
        MakeScreen();
        AddRecorder(screen.get(), "front", Rect{200, 0, 220, 20});
        RecordingWindow* view = AddRecorder(screen.get(), "view", Rect{0, 0, 100, 80});
        view->SetScrolling(true);
        view->SetContentSize(c.contentWidth, c.contentHeight);
        const WindowScroll* scroll = view->GetScrollRecord();
        ASSERT_NE(scroll, nullptr) << c.name;
        ASSERT_EQ(scroll->vertical != nullptr, c.vertical) << c.name;
        ASSERT_EQ(scroll->horizontal != nullptr, c.horizontal) << c.name;
        // One notch towards the user: ten pixels a step, twelve steps.
        EXPECT_EQ(view->OnMouseWheel(-1, JPoint{10, 10}), c.taken) << c.name;
        // Twelve steps of ten pixels give 120. The scroll goes along x when there is only a
        // horizontal bar and along y when there is a vertical one.
        EXPECT_EQ(view->GetScrollX(), c.scrollX) << c.name;
        EXPECT_EQ(view->GetScrollY(), c.scrollY) << c.name;
        screen.reset();
    }
}
