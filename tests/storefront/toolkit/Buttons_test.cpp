// Push buttons, check boxes and radio rings driven through a screen.
#include "ToolkitFixture.h"

#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJCheckBox.h"
#include "storefront/toolkit/controls/CJImageButton.h"

namespace {

// Adds one to the caller's counter on each Invoke, so the counter must stay alive while the button
// can still fire the callback.
class CountingCallback : public CJButtonCallback {
public:
    explicit CountingCallback(int* count) : m_count(count) {}
    void Invoke(CJWindow*) override { ++*m_count; }

private:
    int* m_count;
};

}  // namespace

class ButtonsTest : public ToolkitTest {
public:
    // Creates the button under the screen, sets its rectangle, then adds it to the screen with
    // kPlaceNoGrow.
    CJButton* AddButton(const char* name, const Rect& rect)
    {
        auto* b = new CJButton(screen.get(), name, nullptr);
        b->SetRect(rect);
        screen->AddChild(b, 0, nullptr, 0, 0, kPlaceNoGrow);
        return b;
    }
};

TEST_F(ButtonsTest, PressMoveOffReleaseDoesNotClick)
{
    MakeScreen();
    CJButton* b = AddButton("Go", Rect{10, 10, 50, 30});
    int clicks = 0, offs = 0;
    b->SetClickCallback(new CountingCallback(&clicks));
    b->SetHoverOffCallback(new CountingCallback(&offs));
    // Each input is followed by Tick, because the screen reads the mouse only when it polls.
    MoveMouse(20, 20);
    Tick();
    PressButton(0);
    Tick();
    EXPECT_TRUE(b->IsPressed());
    MoveMouse(100, 100);
    Tick();
    ReleaseButton(0);
    Tick();
    // A press that ends outside the button is no click, but leaving the button fires hover-off
    // once and clears the pressed state.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(offs, 1);
    EXPECT_FALSE(b->IsPressed());
    // A click in place does click, with its sound.
    MoveMouse(20, 20);
    Tick();
    PressButton(0);
    Tick();
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(sounds.sounds.empty());
    EXPECT_EQ(sounds.sounds.back(), "UI/Button Action.wav");
    // TakeClicked reports a click once and clears it, so the second call is false.
    EXPECT_TRUE(b->TakeClicked());
    EXPECT_FALSE(b->TakeClicked());
}

// The front end writes the mouse record as the messages come and the screen polls it once a frame,
// so a quick click's press and release can both land between two polls.
TEST_F(ButtonsTest, APressAndReleaseBetweenTwoPollsIsStillAClick)
{
    MakeScreen();
    CJButton* b = AddButton("Go", Rect{10, 10, 50, 30});
    int clicks = 0;
    b->SetClickCallback(new CountingCallback(&clicks));
    MoveMouse(20, 20);
    Tick();
    const struct {
        const char* name;
        int clicks;  // press-release pairs between two polls
        bool heldAfter;
        int expected;
    } cases[] = {
        {"one quick click", 1, false, 1},
        {"two quick clicks", 2, false, 2},
        {"a click, then a press still held", 1, true, 1},
        {"nothing", 0, false, 0},
    };
    for (const auto& c : cases) {
        // Only the counter is reset between cases. The held case releases its press itself, so the
        // next case starts with the button up.
        clicks = 0;
        for (int i = 0; i < c.clicks; ++i) {
            PressButton(0);
            ReleaseButton(0);
        }
        if (c.heldAfter)
            PressButton(0);
        Tick();
        EXPECT_EQ(clicks, c.expected) << c.name;
        EXPECT_EQ(b->IsPressed(), c.heldAfter) << c.name;
        if (c.heldAfter) {
            ReleaseButton(0);
            Tick();
            EXPECT_EQ(clicks, c.expected + 1) << c.name << ": the held press clicks on its release";
        }
    }
    // A release and a new press between two polls of a button held down: a click, and it is held again.
    clicks = 0;
    // The button is held when the release and a new press arrive in one poll. The release must
    // count as a click and the button end up held again, and that held press then clicks on its
    // own release.
    PressButton(0);
    Tick();
    ReleaseButton(0);
    PressButton(0);
    Tick();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->IsPressed());
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonsTest, AnAutoRepeatButtonClicksOnRepeatsNotOnRelease)
{
    MakeScreen();
    CJButton* b = AddButton("More", Rect{10, 10, 50, 30});
    b->SetAutoRepeat(true);
    int clicks = 0;
    b->SetClickCallback(new CountingCallback(&clicks));
    MoveMouse(20, 20);
    Tick();
    PressButton(0);
    Tick();
    // Twenty ticks of 0.05 s make one second. More than two clicks must come from repeats after
    // the 0.5 s delay, and the release adds none.
    for (int i = 0; i < 20; ++i)
        Tick(0.05);  // one second: the 0.5 s delay, then repeats at the keyboard rate
    const int repeated = clicks;
    EXPECT_GT(repeated, 2);
    ReleaseButton(0);
    Tick();
    EXPECT_EQ(clicks, repeated);
}

TEST_F(ButtonsTest, SpaceClicksAndRightMovesAlongTheRadioRing)
{
    MakeScreen();
    auto* a = new CJCheckBox(screen.get(), "a", nullptr);
    // Passing the previous check box at construction links the three into a ring: a to b, b to c
    // and c to a.
    auto* b = new CJCheckBox(screen.get(), "b", a);
    auto* c = new CJCheckBox(screen.get(), "c", b);
    for (CJButton* w : {static_cast<CJButton*>(a), static_cast<CJButton*>(b), static_cast<CJButton*>(c)})
        screen->AddChild(w, 0, nullptr, 0, 0, kPlaceNoGrow);
    EXPECT_EQ(a->GetGroupNext(), b);
    EXPECT_EQ(b->GetGroupNext(), c);
    EXPECT_EQ(c->GetGroupNext(), a);
    a->Click();
    EXPECT_TRUE(a->IsChecked());
    // Only the checked member of the ring takes focus.
    EXPECT_TRUE(a->IsFocusable());
    EXPECT_FALSE(b->IsFocusable());
    ASSERT_FALSE(sounds.sounds.empty());
    EXPECT_EQ(sounds.sounds.back(), "UI/Button Switch.wav");
    screen->ActivateChild(a);
    // The right arrow moves the check to the next member and brings it to the front of the
    // screen's children.
    TypeKey(kKeyRight);
    Tick();
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(a->IsChecked());
    EXPECT_EQ(screen->GetFirstChild(), b);
    // Clicking the checked one changes nothing.
    b->Click();
    EXPECT_TRUE(b->IsChecked());
    TypeKey(kKeyLeft);
    Tick();
    EXPECT_TRUE(a->IsChecked());
    // A deleted member leaves its ring closed behind it.
    delete b;
    EXPECT_EQ(a->GetGroupNext(), c);
    EXPECT_EQ(c->GetGroupNext(), a);
    delete c;
    EXPECT_EQ(a->GetGroupNext(), nullptr);
}

TEST_F(ButtonsTest, SpaceOnAFocusedButtonClicks)
{
    MakeScreen();
    CJButton* b = AddButton("Go", Rect{0, 0, 10, 10});
    int clicks = 0;
    b->SetClickCallback(new CountingCallback(&clicks));
    // The button receives the space key without an explicit ActivateChild call.
    TypeKey(' ');
    Tick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, ACheckBoxKeepsItsBoundFlag)
{
    MakeScreen();
    uint8_t flag = 1;
    auto* box = new CJCheckBox(screen.get(), "Sound", nullptr);
    // Binding reads the flag's current value into the box, and clicking writes the new state back
    // to the flag as 0.
    box->SetBoundFlag(&flag);
    EXPECT_TRUE(box->IsChecked());
    box->Click();
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(box->IsChecked());
    // Text width 5 x 6 + box 17 + 1; the taller of line height + 2 and the box.
    EXPECT_EQ(box->GetWidth(), 48);
    EXPECT_EQ(box->GetHeight(), 17);
    delete box;
}

TEST_F(ButtonsTest, ImageButtonStateFollowsTheMouse)
{
    MakeScreen();
    CFrame normal, hover, pressed;
    normal.Create(6, 4, 16);
    hover.Create(6, 4, 16);
    pressed.Create(8, 3, 16);
    CColour red(255, 0, 0, 255);
    for (CFrame* f : {&normal, &hover, &pressed})
        f->Fill(red);
    auto* b = new CJImageButton(screen.get(), "img", nullptr);
    b->SetDefaultImage(&normal);
    b->SetHoverImage(&hover);
    b->SetPressedImage(&pressed);
    // The size is the largest over the images: width 8 from the pressed image, height 4 from the
    // other two.
    EXPECT_EQ(b->GetWidth(), 8);
    EXPECT_EQ(b->GetHeight(), 4);
    b->MoveTo(10, 10);
    screen->AddChild(b, 0, nullptr, 0, 0, kPlaceNoGrow);
    screen->DrawScreen();
    EXPECT_EQ(b->GetState(), CJImageButton::kDefault);
    MoveMouse(12, 11);
    Tick();
    screen->DrawScreen();
    EXPECT_EQ(b->GetState(), CJImageButton::kHover);
    PressButton(0);
    Tick();
    screen->DrawScreen();
    EXPECT_EQ(b->GetState(), CJImageButton::kPressed);
    // Disabling overrides the pressed state on the next draw, even with the mouse still held over
    // the button.
    b->SetEnabled(false);
    screen->DrawScreen();
    EXPECT_EQ(b->GetState(), CJImageButton::kDisabled);
    ReleaseButton(0);
    Tick();
}
