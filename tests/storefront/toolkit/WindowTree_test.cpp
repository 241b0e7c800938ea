// The child list, activation by rotation, destruction order, visibility, text shortcuts and themes.
#include "ToolkitFixture.h"

#include <cstdint>

#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/toolkit/theme/CJWindowClassicTheme.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

std::string Order(const CJWindow* parent)
{
    std::string out;
    // With one-character window names the order reads as a string, front child first.
    for (const CJWindow* w = parent->GetFirstChild(); w; w = w->GetNextSibling())
        out += w->GetText();
    return out;
}

}  // namespace

class WindowTreeTest : public ToolkitTest {};

TEST_F(WindowTreeTest, ActivationRotatesTheChildListKeepingItsCyclicOrder)
{
    struct Case {
        const char* name;
        int activate;  // 1-based
        const char* order;
    };
    // Activation moves the chosen child to the front and the children that were ahead of it to the
    // back, in their old order. Activating 3 of "12345" gives "34512".
    const Case cases[] = {
        {"third of five", 3, "34512"},
        {"front is a no-op", 1, "12345"},
        {"last", 5, "51234"},
        {"second", 2, "23451"},
    };
    for (const Case& c : cases) {
        MakeScreen();
        RecordingWindow* kids[5];
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::to_string(i + 1);
            kids[i] = AddRecorder(screen.get(), name.c_str(), Rect{0, 0, 10, 10});
        }
        screen->ActivateChild(kids[c.activate - 1]);
        EXPECT_EQ(Order(screen.get()), c.order) << c.name;
        EXPECT_TRUE(kids[c.activate - 1]->HasFocus()) << c.name;
        for (int i = 0; i < 5; ++i) {
            if (i != c.activate - 1) {
                EXPECT_FALSE(kids[i]->HasFocus()) << c.name << " child " << i + 1;
            }
        }
        // Each case builds a fresh screen; resetting it deletes the five children with it.
        screen.reset();
    }
}

TEST_F(WindowTreeTest, DeletingAParentDeletesEveryChildFrontFirst)
{
    MakeScreen();
    RecordingWindow* parent = AddRecorder(screen.get(), "P", Rect{0, 0, 50, 50});
    AddRecorder(parent, "a", Rect{0, 0, 5, 5});
    AddRecorder(parent, "b", Rect{0, 0, 5, 5});
    auto* front = new RecordingWindow(parent, "f", &log);
    // AddRecorder adds children at the back, so this one goes in front directly, and the order
    // becomes f, a, b.
    parent->AddChildInFront(front, 0, nullptr, 0, 0, 0);
    log.clear();
    delete parent;
    // P comes first because RecordingWindow logs in its own destructor body, which runs before the
    // base class deletes the children front to back.
    EXPECT_EQ(Joined(), "P:deleted f:deleted a:deleted b:deleted");
    EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(WindowTreeTest, HidingWithTellParentActivatesTheNextSibling)
{
    struct Case {
        const char* name;
        int hide;  // 0-based in the starting order a, b, c
        const char* front;
    };
    const Case cases[] = {{"front child", 0, "b"}, {"last child", 2, "a"}};
    for (const Case& c : cases) {
        MakeScreen();
        CJWindow* kids[3] = {AddRecorder(screen.get(), "a", Rect{0, 0, 5, 5}),
                             AddRecorder(screen.get(), "b", Rect{0, 0, 5, 5}),
                             AddRecorder(screen.get(), "c", Rect{0, 0, 5, 5})};
        // The second argument tells the parent, which then brings the next sibling forward. For
        // the last child that is the first child, a.
        kids[c.hide]->Show(false, true);
        EXPECT_STREQ(screen->GetFirstChild()->GetText(), c.front) << c.name;
        EXPECT_TRUE(IsTreeChanged()) << c.name;
        screen.reset();
    }
}

TEST_F(WindowTreeTest, TextMarksItsShortcut)
{
    struct Case {
        const char* name;
        const char* text;
        const char* shown;
        int index;
        int length;
        char shortcut;
    };
    // A '&' marks the next character as the shortcut and is removed from the shown text. The
    // shortcut character is raised to upper case, and a second '&' closes an underlined run that
    // has no character. A control character after the mark is dropped, and the mark moves on to
    // the character after it.
    const Case cases[] = {
        {"sixth character", "Hello&Abc", "HelloAbc", 5, 1, 'A'},
        {"lower case is raised", "&open", "open", 0, 1, 'O'},
        {"underlined run", "Say &abc& now", "Say abc now", 4, 3, 0},
        {"no mark", "Plain", "Plain", -1, 0, 0},
        {"control character after the mark", "x&\x01y", "xy", 1, 1, 'Y'},
        {"mark at the end", "end&", "end", 3, 1, 0},
    };
    MakeScreen();
    for (const Case& c : cases) {
        CJWindow w(nullptr, "w");
        w.SetText(c.text);
        EXPECT_STREQ(w.GetText(), c.shown) << c.name;
        EXPECT_EQ(w.GetShortcutIndex(), c.index) << c.name;
        EXPECT_EQ(w.GetShortcutLength(), c.length) << c.name;
        // Going through uint8_t keeps a char with its high bit set from sign-extending before the
        // comparison.
        EXPECT_EQ(w.GetShortcutChar(), static_cast<uint32_t>(static_cast<uint8_t>(c.shortcut))) << c.name;
    }
}

TEST_F(WindowTreeTest, ShortcutFromTextTriesTheOtherCase)
{
    MakeScreen();
    CJWindow w(nullptr, "Cancel");
    // "Cancel" has 'n' at index 2, and the stored shortcut character is the upper-case 'N'.
    EXPECT_EQ(w.SetShortcutFromText('n'), 2);
    EXPECT_EQ(w.GetShortcutChar(), static_cast<uint32_t>('N'));
    // A set shortcut is kept.
    EXPECT_EQ(w.SetShortcutFromText('C'), -1);
    CJWindow other(nullptr, "Cancel");
    // Lower-case 'c' matches the 'c' at index 3 before the upper-case 'C' at index 0.
    EXPECT_EQ(other.SetShortcutFromText('c'), 3) << "the given case first";
}

TEST_F(WindowTreeTest, WindowsWithoutThemeSourceShareTheClassicTheme)
{
    MakeScreen();
    CJWindow first(nullptr, "one");
    CJWindow second(&first, "two");
    CJWindow third(nullptr, "three");
    // A window with no theme source gets the classic theme; one built with a source shares that
    // source's theme.
    EXPECT_EQ(first.GetTheme(), GetClassicTheme());
    EXPECT_EQ(second.GetTheme(), first.GetTheme());
    EXPECT_EQ(third.GetTheme(), first.GetTheme());
}

TEST_F(WindowTreeTest, MissingInactiveTexturesFallBackToTheActiveOnes)
{
    CFrame active;
    active.Create(4, 4, 16);
    CFrame tile;
    tile.Create(4, 4, 16);
    struct Case {
        const char* name;
        bool withTexture;
        bool withTitle;
    };
    const Case cases[] = {{"both active pieces", true, true}, {"title absent", true, false}, {"nothing", false, false}};
    for (const Case& c : cases) {
        graphics.libraryFrames.clear();
        if (c.withTexture)
            graphics.libraryFrames.push_back({"Window Texture", &active});
        if (c.withTitle)
            graphics.libraryFrames.push_back({"Window Title Tile", &tile});
        // The look is reset on each pass, so the textures are looked up again from that pass's
        // library frames.
        ResetWindowLook();
        CFrameLibrary library;
        SetTextureSource(nullptr, &library);
        CJWindow w(nullptr, "w");
        EXPECT_EQ(GetDefaultWindowTexture(false), GetDefaultWindowTexture(true)) << c.name;
        // The inactive texture and title tile come out the same as the active ones, including null
        // when the library has no such frame.
        EXPECT_EQ(GetDefaultWindowTexture(true), c.withTexture ? &active : nullptr) << c.name;
        EXPECT_EQ(GetDefaultTitleTile(false), c.withTitle ? &tile : nullptr) << c.name;
        EXPECT_EQ(GetDefaultTitleTile(true), GetDefaultTitleTile(false)) << c.name;
        // The library is detached before it goes out of scope at the end of the pass.
        SetTextureSource(nullptr, nullptr);
    }
    ResetWindowLook();
}

TEST_F(WindowTreeTest, SpacingFollowsTheFontHeight)
{
    // A 15-pixel font: unit 3, default gaps 12, control spacing 2 units.
    MakeScreen();
    CJWindow w(nullptr, "w");
    EXPECT_EQ(w.GetSpacingX(), 12);
    EXPECT_EQ(w.GetSpacingY(), 12);
    EXPECT_EQ(w.GetControlSpacing(), 6);
    // SetSpacing(1) changes the control spacing for windows made after it, to 1 unit of 3 pixels.
    // SetUp undoes it for later tests.
    w.SetSpacing(1);
    CJWindow later(nullptr, "later");
    EXPECT_EQ(later.GetControlSpacing(), 3);
}

TEST_F(WindowTreeTest, ChildRectanglesFollowTheParentAndItsScroll)
{
    MakeScreen();
    RecordingWindow* parent = AddRecorder(screen.get(), "P", Rect{10, 20, 60, 70});
    RecordingWindow* child = AddRecorder(parent, "c", Rect{5, 5, 80, 15});
    // The child's rectangle is offset by the parent's origin (10, 20). Its visible part is cut at
    // the parent's right edge, x 60.
    EXPECT_EQ(child->GetScreenRect(), (Rect{15, 25, 90, 35}));
    EXPECT_EQ(child->GetVisibleScreenRect(), (Rect{15, 25, 60, 35}));
    parent->SetScrollPosition(0, 10);
    // Scrolling the parent down by 10 moves the child up by 10 on the screen.
    EXPECT_EQ(child->GetScreenRect(), (Rect{15, 15, 90, 25}));
    parent->MoveTo(0, 0);
    EXPECT_EQ(child->GetScreenRect(), (Rect{5, -5, 80, 5}));
    // With the parent at the origin, the visible part is clipped to the parent's area, from 0 to
    // 50 on x and from 0 upward on y.
    EXPECT_EQ(child->GetVisibleScreenRect(), (Rect{5, 0, 50, 5}));
}

// Rectangles from a form's data may be anything; nested windows add their places together, which
// must not overflow (the sanitizer build stops on a signed overflow), and the window is then drawn
// and polled like any other.
TEST_F(WindowTreeTest, ExtremeRectanglesAndScrollsAreHeldWithoutOverflow)
{
    const int32_t lo = INT32_MIN;
    const int32_t hi = INT32_MAX;
    // The cases include inverted rectangles and rectangles spanning the whole int32 range. The
    // same rectangle is nested twice, with a maximal window inside both.
    const Rect cases[] = {
        Rect{lo, hi, lo, hi}, Rect{lo, lo, hi, hi}, Rect{hi, hi, lo, lo}, Rect{0, 0, hi, hi}, Rect{lo, lo, 0, 0},
    };
    for (const Rect& r : cases) {
        MakeScreen();
        RecordingWindow* outer = AddRecorder(screen.get(), "outer", r);
        RecordingWindow* inner = AddRecorder(outer, "inner", r);
        RecordingWindow* innermost = AddRecorder(inner, "innermost", Rect{hi, hi, hi, hi});
        outer->SetScrollPosition(lo, hi);
        inner->ScrollBy(hi, lo);
        inner->ScrollBy(hi, lo);
        inner->SetContentSize(hi, lo);
        innermost->SetSize(hi, hi);
        innermost->MoveTo(hi, lo);
        const Rect held = outer->GetRect();
        // Whatever was set, the held rectangle stays within the window's coordinate limit.
        EXPECT_GE(held.x1, -CJWindow::kCoordinateLimit);
        EXPECT_LE(held.x2, CJWindow::kCoordinateLimit);
        MoveMouse(10, 10);
        // Polling and drawing then run over the same extreme rectangles.
        Tick();
        screen->Draw(*surface);
        screen.reset();
    }
}
