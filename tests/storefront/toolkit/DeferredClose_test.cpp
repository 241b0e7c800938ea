// A close asked for with RequestClose runs after the window's whole update, never inside it.
#include "ToolkitFixture.h"

#include <functional>

#include "storefront/toolkit/controls/CJSequenceWindow.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

namespace {

// Goes on using its own members after the base update, as derived updates do.
class CountingWindow : public CJWindow {
public:
    // Logs each tick after the base update and logs its deletion in the destructor. The order of
    // log lines shows whether a requested close ran in the middle of an update or after it.
    CountingWindow(CJWindow* themeSource, std::vector<std::string>* log, const char* name)
        : CJWindow(themeSource, name), m_log(log), m_name(name)
    {
    }
    ~CountingWindow() override { m_log->push_back(m_name + ":deleted"); }
    void Update(float elapsed) override
    {
        // The base update runs first and the members are used after it returns. If a close deleted
        // the window inside the base update, these two lines would touch a deleted object.
        CJWindow::Update(elapsed);
        ++m_ticks;
        m_log->push_back(m_name + ":ticked" + std::to_string(m_ticks));
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    int32_t m_ticks = 0;
};

// Deletes itself in its own update, which its parent's walk must survive.
class SelfDeletingWindow : public CJWindow {
public:
    explicit SelfDeletingWindow(CJWindow* themeSource) : CJWindow(themeSource, "gone") {}
    // Destroy is called from inside the window's own update, so the parent's loop over its
    // children must not use this child again after the call.
    void Update(float) override { Destroy(); }
};

}  // namespace

class DeferredCloseTest : public ToolkitTest {
public:
    // The parent a case hangs its windows under: the screen itself or a window on it.
    CJWindow* MakeParent(const std::string& kind)
    {
        MakeScreen();
        if (kind == "screen")
            return screen.get();
        CJWindow* parent = kind == "frame" ? new CJFrameWindow(screen.get(), "frame") : new CJWindow(screen.get(), "plain");
        parent->SetRect(Rect{10, 10, 200, 150});
        screen->AddChild(parent, 0, nullptr, 0, 0, kPlaceNoGrow);
        return parent;
    }
    // Counts the children by following the sibling chain from the first child.
    int32_t ChildCount(const CJWindow* parent) const
    {
        int32_t count = 0;
        for (CJWindow* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            ++count;
        return count;
    }
};

TEST_F(DeferredCloseTest, ADerivedUpdateFinishesBeforeItsWindowCloses)
{
    struct Case {
        const char* name;
        const char* parent;
    };
    const Case cases[] = {{"under the screen", "screen"}, {"under a plain window", "plain"}, {"under a frame", "frame"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJWindow* parent = MakeParent(c.parent);
        // The starting count is taken rather than assumed zero, so a parent that already has
        // children still compares correctly.
        const int32_t before = ChildCount(parent);
        auto* first = new CountingWindow(parent, &log, "first");
        auto* closing = new CountingWindow(parent, &log, "closing");
        auto* last = new CountingWindow(parent, &log, "last");
        for (CJWindow* w : {static_cast<CJWindow*>(first), static_cast<CJWindow*>(closing), static_cast<CJWindow*>(last)})
            parent->AddChild(w, 0, nullptr, 0, 0, kPlaceNoGrow);
        closing->RequestClose();
        Tick();
        // All three windows are updated in order. The closing one logs its own tick before its
        // deletion, and its deletion comes before the next sibling's tick.
        EXPECT_EQ(Joined(), "first:ticked1 closing:ticked1 closing:deleted last:ticked1")
            << "the closing window's own update ran to its end, then it went, then its sibling's update";
        // Three were added and one closed, so two remain over the starting count.
        EXPECT_EQ(ChildCount(parent), before + 2);
        log.clear();
        Tick();
        // Only the two survivors tick again, and each one's counter reaches 2.
        EXPECT_EQ(Joined(), "first:ticked2 last:ticked2");
        screen.reset();
        // Dropping the screen deletes the surviving counting windows, which log their deletion, so
        // the log is cleared after the reset and not before it.
        log.clear();
    }
}

TEST_F(DeferredCloseTest, ASequenceWindowClosesWithoutTouchingItselfAfterwards)
{
    TestSequence sequence;
    sequence.frameCount = 2;
    sequence.bounds = Rect{0, 0, 4, 4};
    for (const char* kind : {"screen", "plain", "frame"}) {
        SCOPED_TRACE(kind);
        CJWindow* parent = MakeParent(kind);
        const int32_t before = ChildCount(parent);
        // A two-frame sequence on each kind of parent. One tick of 0.1 advances it to frame 1
        // before the close is requested.
        auto* window = new CJSequenceWindow(parent, AsSequence(sequence), "spinner");
        parent->AddChild(window, 0, nullptr, 0, 0, kPlaceNoGrow);
        Tick(0.1);
        EXPECT_EQ(window->GetFrameIndex(), 1);
        window->RequestClose();
        Tick(0.1);
        // After the next tick the closed window is gone, so the parent is back to its starting
        // count.
        EXPECT_EQ(ChildCount(parent), before);
        screen.reset();
    }
}

TEST_F(DeferredCloseTest, AWindowThatDeletesItselfInItsUpdateLeavesTheWalkGoing)
{
    CJWindow* parent = MakeParent("plain");
    parent->AddChild(new SelfDeletingWindow(parent), 0, nullptr, 0, 0, kPlaceNoGrow);
    auto* after = new CountingWindow(parent, &log, "after");
    parent->AddChild(after, 0, nullptr, 0, 0, kPlaceNoGrow);
    Tick();
    // The self-deleting window logs nothing. Its sibling after it is still updated once, and only
    // that sibling remains.
    EXPECT_EQ(Joined(), "after:ticked1");
    EXPECT_EQ(ChildCount(parent), 1);
}

TEST_F(DeferredCloseTest, AFrozenScreenKeepsTheCloseUntilInputReturns)
{
    MakeScreen();
    auto* window = new CountingWindow(screen.get(), &log, "w");
    screen->AddChild(window, 0, nullptr, 0, 0, kPlaceNoGrow);
    window->RequestClose();
    // Input is turned off after the close is requested, so the close is already pending when the
    // tree freezes.
    screen->SetInputEnabled(false);
    Tick();
    EXPECT_EQ(Joined(), "") << "a frozen tree gets no updates and no closes";
    EXPECT_EQ(screen->GetFirstChild(), window);
    screen->SetInputEnabled(true);
    Tick();
    // Once input returns, one tick gives the update and then the pending deletion, in that order.
    EXPECT_EQ(Joined(), "w:ticked1 w:deleted");
    EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(DeferredCloseTest, ARootIsNotDeletedByItsOwnUpdate)
{
    MakeScreen();
    TestSequence sequence;
    sequence.frameCount = 3;
    // A root with no parent, owned here by unique_ptr. Its update advances it to frame 1 despite
    // RequestClose, and the object stays alive until the pointer releases it at scope end.
    auto root = std::make_unique<CJSequenceWindow>(nullptr, AsSequence(sequence), "root");
    root->RequestClose();
    root->Update(0.1f);
    EXPECT_EQ(root->GetFrameIndex(), 1) << "its owner holds it and deletes it";
}
