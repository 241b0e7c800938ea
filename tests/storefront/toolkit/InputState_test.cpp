// The key table's queue and bits, and the mouse state's clicks, wheel, cursor animation and
// visibility.
#include "ToolkitFixture.h"

class InputStateTest : public ToolkitTest {};

TEST_F(InputStateTest, TheTypedRingKeepsTheLastNineCodes)
{
    KeyStateTable table;
    // Ten codes go into a ring that holds nine, so code 1, the oldest, is dropped and the queue
    // then yields 2 to 10 in typed order.
    for (uint32_t code = 1; code <= 10; ++code)
        table.CharTyped(code);
    EXPECT_EQ(table.GetQueuedCount(), 9u);
    for (uint32_t code = 2; code <= 10; ++code)
        EXPECT_EQ(table.GetNextKey(), code);
    // An empty queue answers 0, the same value that CharTyped refuses to queue just below.
    EXPECT_EQ(table.GetNextKey(), 0u);
    table.CharTyped(0);
    EXPECT_EQ(table.GetQueuedCount(), 0u) << "code 0 is never queued";
}

TEST_F(InputStateTest, KeyBits)
{
    KeyStateTable table;
    // Index 0 is expected to read as down on a fresh table, with nothing pressed.
    EXPECT_TRUE(table.IsKeyDown(0));
    // The constant is pressed and then probed as 312, so this checks that kScanRightAlt and 312
    // name the same slot.
    table.KeyPressed(kScanRightAlt);
    EXPECT_TRUE(table.IsKeyDown(312));
    EXPECT_TRUE(table.WasPressed(312));
    // Release clears only the down bit; the pressed bit stays set until ClearPressedBits.
    table.KeyReleased(312);
    EXPECT_FALSE(table.IsKeyDown(312));
    EXPECT_TRUE(table.WasPressed(312));
    table.ClearPressedBits();
    EXPECT_FALSE(table.WasPressed(312));
    // An index beyond the table reads as up rather than failing.
    EXPECT_FALSE(table.IsKeyDown(600)) << "past the table";
}

namespace {
// Counts each call in the int behind context and claims lower-case ASCII letters; a claimed code
// never reaches the queue, as 'a' shows below.
bool TakeLetters(void* context, uint32_t code)
{
    ++*static_cast<int*>(context);
    return code >= 'a' && code <= 'z';
}
}  // namespace

TEST_F(InputStateTest, HandlersSeeCodesBeforeTheQueue)
{
    KeyStateTable table;
    int calls = 0;
    table.AddCharHandler(&TakeLetters, &calls);
    table.CharTyped('a');
    table.CharTyped('1');
    // Both codes reached the handler, but only the unclaimed '1' was queued.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(table.GetNextKey(), static_cast<uint32_t>('1'));
    EXPECT_EQ(table.GetNextKey(), 0u);
    // Removal names the same function and context pair that AddCharHandler got; afterwards 'b'
    // goes straight to the queue.
    table.RemoveCharHandler(&TakeLetters, &calls);
    table.CharTyped('b');
    EXPECT_EQ(table.GetNextKey(), static_cast<uint32_t>('b'));
}

TEST_F(InputStateTest, DoubleClickIsReportedOnce)
{
    CMouseState& mouse = CMouseState::Instance();
    mouse.SetButtons(2);
    mouse.SetDoubleClicks(2);
    // Consuming button 2's double click also clears the button bits to 0, so a second call finds
    // nothing.
    EXPECT_TRUE(mouse.ConsumeDoubleClick(2));
    EXPECT_EQ(mouse.GetButtons(), 0u);
    EXPECT_FALSE(mouse.ConsumeDoubleClick(2));
}

TEST_F(InputStateTest, WheelGivesItsWholePartAndKeepsTheFraction)
{
    struct Case {
        const char* name;
        float wheel;
        int32_t taken;
        float left;
    };
    // The whole part is cut toward zero: 2.75 gives 2 and keeps 0.75, -1.5 gives -1 and keeps
    // -0.5, and 0.25 gives 0.
    const Case cases[] = {{"positive", 2.75f, 2, 0.75f}, {"negative", -1.5f, -1, -0.5f}, {"small", 0.25f, 0, 0.25f}};
    CMouseState& mouse = CMouseState::Instance();
    for (const Case& c : cases) {
        // Adding the negation zeroes the shared singleton's wheel before each case; the call after
        // the loop leaves it zero for later tests.
        mouse.AddWheel(-mouse.GetWheel());
        mouse.AddWheel(c.wheel);
        EXPECT_EQ(mouse.TakeWheelDelta(), c.taken) << c.name;
        EXPECT_FLOAT_EQ(mouse.GetWheel(), c.left) << c.name;
    }
    mouse.AddWheel(-mouse.GetWheel());
}

TEST_F(InputStateTest, CursorAnimationLoopsOrHolds)
{
    // At 10 frames per second each frame lasts 0.1 s, so one 0.15 s update advances 1.5 frames and
    // two advance 3.
    TestSequence cursor;
    cursor.frameCount = 2;
    cursor.framesPerSecond = 10.0f;
    struct Case {
        const char* name;
        bool loop;
        bool reverse;
        int first;
        int second;
    };
    const Case cases[] = {
        {"looping", true, false, 1, 0},
        {"holding", false, false, 1, 1},
        {"reverse looping", true, true, 1, 1},
        {"reverse holding", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        CMouseState mouse;
        mouse.SetCursorImage(AsSequence(cursor), c.loop, c.reverse);
        mouse.Update(0.15f);
        EXPECT_EQ(static_cast<int>(mouse.GetFramePosition()), c.first) << c.name;
        mouse.Update(0.15f);
        EXPECT_EQ(static_cast<int>(mouse.GetFramePosition()), c.second) << c.name;
        EXPECT_TRUE(mouse.IsFinished()) << c.name;
        if (c.loop && !c.reverse) {
            // A loop that runs off the end restarts at 0.0 instead of carrying the spare part of a
            // frame.
            EXPECT_EQ(mouse.GetFramePosition(), 0.0f) << c.name << ": restarts at exactly 0";
        }
    }
}

namespace {
// While null, RecordApply drops calls, so the applier installed through the static
// SetCursorApplier records nothing once this test resets the pointer.
std::vector<bool>* g_applied = nullptr;
void RecordApply(bool show)
{
    if (g_applied)
        g_applied->push_back(show);
}
}  // namespace

TEST_F(InputStateTest, VisibilityIsAppliedOnChangeOnly)
{
    std::vector<bool> applied;
    g_applied = &applied;
    CMouseState::SetCursorApplier(&RecordApply);
    TestSequence cursor;
    CMouseState mouse;
    // Constructing a state applies visibility once, hiding the system cursor, before any
    // SetCursorVisible call.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_FALSE(applied[0]) << "a fresh state hides the system cursor";
    EXPECT_FALSE(mouse.IsCursorVisible());
    EXPECT_TRUE(mouse.IsLooping());
    EXPECT_FALSE(mouse.UsesSystemCursor());
    mouse.SetCursorImage(AsSequence(cursor), true, false);
    mouse.SetCursorVisible(true);
    // The repeated call changes nothing and adds no entry: two applies in all, not three.
    mouse.SetCursorVisible(true);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_FALSE(applied[1]) << "the toolkit draws its own cursor";
    mouse.UseSystemCursor();
    mouse.SetCursorVisible(false);
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_TRUE(applied[2]) << "hidden with the system cursor in use shows the system cursor";
    g_applied = nullptr;
}

TEST_F(InputStateTest, CursorDrawsItsCurrentFrameAtTheMouse)
{
    CFrame target;
    target.Create(8, 8, 16);
    CFrame frame0, frame1;
    frame0.Create(2, 2, 16);
    frame1.Create(2, 2, 16);
    CColour red(255, 0, 0, 255), green(0, 255, 0, 255);
    frame0.Fill(red);
    frame1.Fill(green);
    TestSequence cursor;
    cursor.frameCount = 2;
    cursor.frames = {&frame0, &frame1};
    CMouseState mouse;
    mouse.SetCursorImage(AsSequence(cursor), true, false);
    mouse.SetPosition(3, 4);
    Rect r;
    EXPECT_FALSE(mouse.GetCursorRect(r)) << "hidden";
    mouse.SetCursorVisible(true);
    // framesPerSecond is left unset here; the test expects frame1, the green one, to be current
    // after 0.15 s.
    mouse.Update(0.15f);
    mouse.DrawCursor(target);
    // The 2x2 frame is drawn with its top-left at the mouse, covering x 3 to 4 and y 4 to 5, so
    // (5, 4) keeps its zero.
    EXPECT_EQ(target.GetPixel(3, 4), green.Value565());
    EXPECT_EQ(target.GetPixel(4, 5), green.Value565());
    EXPECT_EQ(target.GetPixel(5, 4), 0u);
    ASSERT_TRUE(mouse.GetCursorRect(r));
    // The rect starts at the mouse and ends at (5, 6), one past the image's last pixel on each
    // axis.
    EXPECT_EQ(r, (Rect{3, 4, 5, 6}));
}
