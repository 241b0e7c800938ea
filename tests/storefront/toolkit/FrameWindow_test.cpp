// Frame windows moved and sized by the border, dialogs' keys, and the window a dialog stands in for.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

// The fixture adds nothing of its own, so each test below starts from the shared toolkit fixture's
// state.
class FrameWindowTest : public ToolkitTest {};

TEST_F(FrameWindowTest, DraggingTheCornerStopsAtTheMinimumAndPutsTheMouseBack)
{
    MakeScreen();
    auto* frame = new CJFrameWindow(screen.get(), nullptr);
    frame->SetRect(Rect{10, 10, 110, 90});
    frame->SetMinimumSize(60, 50);
    auto* grip = AddRecorder(frame, "grip", Rect{0, 0, 4, 4});
    frame->SetSizeGrip(grip);
    screen->AddChild(frame, 0, nullptr, 0, 0, kPlaceNoGrow);
    frame->SetRect(frame->GetRect());
    // The bottom-right corner, inside the border.
    MoveMouse(108, 88);
    Tick();
    PressButton(0);
    Tick();
    // The press lands two pixels inside the right and bottom edges of the rectangle 10,10..110,90,
    // and the frame is expected to report flags 4 and 8 together.
    EXPECT_EQ(frame->GetDraggedEdges(), 4u | 8u);
    // Asking for the corner at (48, 38) would make the frame 40 by 30, below the 60 by 50 minimum,
    // so the rectangle stops at 10,10..70,60. The mouse goes back to keep the two-pixel offset
    // from that corner: 70 - 2 = 68 and 60 - 2 = 58.
    MoveMouse(48, 38);
    Tick();
    EXPECT_EQ(frame->GetRect(), (Rect{10, 10, 70, 60}));
    EXPECT_EQ(CMouseState::Instance().GetX(), 68);
    EXPECT_EQ(CMouseState::Instance().GetY(), 58);
    // The warp back is no movement of the user's: the next poll does not drag by it.
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(frame->GetRect(), (Rect{10, 10, 70, 60}));
}

TEST_F(FrameWindowTest, AMovableFrameFollowsADragAndTakesEveryClick)
{
    MakeScreen();
    auto* frame = new CJFrameWindow(screen.get(), nullptr);
    frame->SetRect(Rect{10, 10, 110, 90});
    screen->AddChild(frame, 0, nullptr, 0, 0, kPlaceNoGrow);
    RecordingWindow* behind = AddRecorder(screen.get(), "behind", Rect{0, 0, 300, 200});
    // The window behind consumes presses, so an empty log shows the press went to the frame and
    // not through it.
    behind->consumeDown = true;
    MoveMouse(50, 50);
    Tick();
    PressButton(0);
    Tick();
    // The drag moves the mouse by (+10, -5), so the rectangle 10,10,110,90 becomes 20,5,120,85.
    MoveMouse(60, 45);
    Tick();
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(frame->GetRect(), (Rect{20, 5, 120, 85}));
    EXPECT_EQ(Joined(), "") << "the press never fell through";
}

TEST_F(FrameWindowTest, DialogKeys)
{
    struct Case {
        const char* name;
        bool withDefault;
        bool withCancel;
        uint32_t key;
        bool consumed;
        const char* expected;
    };
    const Case cases[] = {
        {"enter presses the default button", true, false, kKeyEnter, true, "front:activate ok:activate"},
        {"escape without cancel button", false, false, kKeyEscape, false, ""},
        {"escape presses cancel", false, true, kKeyEscape, true, "cancel:activate"},
        {"enter without default button", false, false, kKeyEnter, false, "front:activate"},
    };
    // Each case builds a fresh screen and dialog, so buttons set in one case do not carry over
    // into the next.
    for (const Case& c : cases) {
        MakeScreen();
        auto* dialog = new CJDialogWindow(screen.get(), nullptr);
        screen->AddChild(dialog, 0, nullptr, 0, 0, kPlaceNoGrow);
        RecordingWindow* front = AddRecorder(dialog, "front", Rect{0, 0, 5, 5});
        front->activates = false;
        RecordingWindow* ok = AddRecorder(dialog, "ok", Rect{0, 0, 5, 5});
        RecordingWindow* cancel = AddRecorder(dialog, "cancel", Rect{0, 0, 5, 5});
        if (c.withDefault)
            dialog->SetDefaultButton(ok);
        if (c.withCancel)
            dialog->SetCancelButton(cancel);
        // Clearing the log after setup leaves only what the key press itself caused.
        log.clear();
        EXPECT_EQ(dialog->OnKeyDown(c.key), c.consumed) << c.name;
        std::string acts;
        // Only the activate entries are kept, space-separated and in log order, so other recorded
        // events do not affect the comparison.
        for (const std::string& e : log)
            if (e.find(":activate") != std::string::npos)
                acts += (acts.empty() ? "" : " ") + e;
        EXPECT_EQ(acts, c.expected) << c.name;
        screen.reset();
        log.clear();
    }
}

TEST_F(FrameWindowTest, ADestroyedDialogGivesBackTheWindowItReplaced)
{
    MakeScreen();
    RecordingWindow* page = AddRecorder(screen.get(), "page", Rect{5, 6, 50, 60});
    AddRecorder(screen.get(), "other", Rect{0, 0, 5, 5});
    auto* dialog = new CJDialogWindow(screen.get(), nullptr);
    screen->AddChildInFront(dialog, 0, nullptr, 0, 0, 0);
    // The test expects that naming the page as replaced takes it off the screen and hides it.
    dialog->SetReplacedWindow(page);
    EXPECT_FALSE(page->IsVisible());
    EXPECT_EQ(page->GetParent(), nullptr);
    // The page is moved while it is detached, yet it comes back at 5,6,50,60 afterwards, so the
    // rectangle it had when it was replaced is the one restored.
    page->MoveTo(100, 100);
    delete dialog;
    // The dialog was added in front, and the returned page takes that first place.
    EXPECT_EQ(screen->GetFirstChild(), page);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_EQ(page->GetRect(), (Rect{5, 6, 50, 60}));
}

TEST_F(FrameWindowTest, ADiscardedReplacementDoesNotComeBack)
{
    MakeScreen();
    RecordingWindow* page = AddRecorder(screen.get(), "page", Rect{5, 6, 50, 60});
    auto* dialog = new CJDialogWindow(screen.get(), nullptr);
    screen->AddChildInFront(dialog, 0, nullptr, 0, 0, 0);
    dialog->SetReplacedWindow(page);
    // After Discard the replaced page is deleted at once, so deleting the dialog later has nothing
    // to give back and the screen ends with no children.
    dialog->Discard();
    EXPECT_EQ(Joined(), "page:deleted");
    delete dialog;
    EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(FrameWindowTest, TheCloseButtonClosesTheFrame)
{
    MakeScreen();
    auto* frame = new CJFrameWindow(screen.get(), "Title");
    screen->AddChild(frame, 0, nullptr, 0, 0, kPlaceNoGrow);
    auto* close = new CJButton(frame, "><", nullptr);
    frame->AddChild(close, 0, nullptr, 0, 0, kPlaceNoGrow);
    frame->SetCloseButton(close);
    frame->SetRect(Rect{0, 0, 100, 80});
    // The frame is 100 wide, so an x2 of 94 puts the button's right edge 6 pixels in from the
    // frame's right edge.
    EXPECT_EQ(close->GetRect().x2, 94) << "top right, 2 font units (6 pixels) in";
    close->Click();
    EXPECT_EQ(screen->GetFirstChild(), nullptr);
}
