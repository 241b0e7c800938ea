// Control classes on real toolkit windows: scaling and anchoring, search by name, texts and their
// escapes, wrapping, button widths, images, and state kept across page switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormCheckBoxControl.h"
#include "storefront/forms/controls/CFormChoiceBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/forms/controls/CFormPictureControl.h"
#include "storefront/forms/controls/CFormPictureSequenceControl.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJCheckBox.h"
#include "storefront/toolkit/controls/CJComboBox.h"
#include "storefront/toolkit/controls/CJEditBox.h"
#include "storefront/toolkit/controls/CJImageButton.h"
#include "storefront/toolkit/controls/CJSequenceWindow.h"
#include "storefront/toolkit/controls/CJStaticText.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

namespace {

// Each test gets a 16-bit display and two library frames, "Logo" (30 x 12) and "!None" (5 x 4),
// plus the controls form fixture. The size expectations below rest on these frames, for instance
// Logo at half scale is 15 x 6.
class ControlsTest : public FormsTest {
public:
    void SetUp() override {
        FormsTest::SetUp();
        // The library draws at 16 bits; rescaled copies are made at the display depth.
        previousDepth_ = GetDisplayBitDepth();
        SetDisplayBitDepth(16);
        logo.Create(30, 12, 16);
        none.Create(5, 4, 16);
        // These are the named frames the library holds for these tests. The FirstFrameGraphics
        // test later swaps in its own lists.
        graphics.libraryFrames = {{"Logo", &logo}, {"!None", &none}};
        PutFixture("controls.guiform.txt", "Kelvane/controls.guiform.txt");
    }
    // Builds a fresh form window at the given scale and loads page "Layout" of form "controls".
    // Because the ASSERT sits in a void helper, a failed load returns only from Load, and the
    // calling test carries on.
    void Load(float scale = 1.0f) {
        MakeFormWindow(scale);
        ASSERT_TRUE(window->LoadForm("controls", "Layout"));
    }
    template <class T>
    T* Control(const char* name) {
        // Returns nullptr when no control has the name or the control is of another class, as the
        // name-search test shows. Most tests dereference the result without checking it.
        return window->FindControlAs<T>(name);
    }

    void TearDown() override {
        // The base teardown runs before the depth is restored.
        FormsTest::TearDown();
        SetDisplayBitDepth(previousDepth_);
    }

    CFrame logo;
    CFrame none;
    uint32_t previousDepth_ = 8;
};

Rect RectOf(CJWindow* w) { return w->GetRect(); }

}  // namespace

// Results truncate toward zero rather than rounding down: 0.75 x -3 = -2.25 gives -2, not -3.
// Likewise 0.75 x 5 = 3.75 gives 3, 1.5 x 7 = 10.5 gives 10, and 0.5 x 99999 = 49999.5 gives
// 49999.
TEST(FormControlMath, ScaleCoordinateTruncatesTowardZero) {
    struct Case {
        float scale;
        int32_t value;
        int32_t expected;
    };
    const Case cases[] = {{0.75f, -3, -2}, {0.75f, 5, 3}, {1.5f, 7, 10}, {2.0f, -1, -2}, {0.5f, 99999, 49999},
                          {1.0f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ScaleCoordinate(c.scale, c.value), c.expected) << c.scale << " x " << c.value;
}

// The widget is 100 x 51 and each case starts at (200, 100). Method 1 subtracts half of each size,
// giving 150 and 100 - 25 = 75 because 51 / 2 truncates to 25. Method 2 subtracts the full width,
// giving 100, and method 3 half the width, giving 150. Methods 0, 4 and the unknown -1 leave the
// point where it was.
TEST(FormControlMath, PositionMethodsAnchorByTheWidgetsSize) {
    CJWindow widget(nullptr, "w");
    widget.SetSize(100, 51);
    struct Case {
        int32_t method;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {{0, 200, 100}, {1, 150, 75}, {2, 100, 100}, {3, 150, 100}, {4, 200, 100}, {-1, 200, 100}};
    for (const Case& c : cases) {
        int32_t x = 200, y = 100;
        ApplyPositionMethod(&widget, c.method, x, y);
        EXPECT_EQ(x, c.x) << "method " << c.method;
        EXPECT_EQ(y, c.y) << "method " << c.method;
    }
}

// Only \n, \t, \r, \b and \f become control characters. Any other escape, such as \x, stays as
// written, and so does a backslash at the very end with nothing after it.
TEST(FormControlMath, EscapesBecomeControlCharacters) {
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"line feed", "a\\nb", "a\nb"},     {"tab", "a\\tb", "a\tb"},       {"return", "a\\rb", "a\rb"},
        {"backspace", "a\\bb", "a\bb"},     {"form feed", "a\\fb", "a\fb"}, {"plain", "a\\xb", "a\\xb"},
        {"several", "\\n\\n", "\n\n"},      {"trailing backslash", "a\\", "a\\"},
    };
    for (const Case& c : cases) EXPECT_STREQ(UnescapeControlText(c.input).c_str(), c.expected) << c.name;
}

// "two LINES" finds "Two Lines" regardless of case, and the first match met depth-first in form
// order wins over a later one. An empty name finds nothing, and FindControlAs gives nullptr when
// the found control is of another class.
TEST_F(ControlsTest, NamesMatchWithoutCaseDepthFirstInFormOrder) {
    Load();
    CFormControl* found = window->FindControl("two LINES");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, window->GetForm()->GetControl(0)->GetChild(0)) << "the first met, not a later one";
    EXPECT_EQ(window->FindControl(""), nullptr);
    EXPECT_EQ(window->FindControl("absent"), nullptr);
    EXPECT_EQ(window->FindControlAs<CFormButtonControl>("Two Lines"), nullptr) << "a static text is no button";
}

// The control keeps the escaped text it was given, while its widget shows the unescaped form. The
// real line feed that results makes the widget multi-line.
TEST_F(ControlsTest, StaticTextShowsEscapesButKeepsThem) {
    Load();
    auto* control = Control<CFormStaticControl>("Two Lines");
    ASSERT_NE(control->GetWidget(), nullptr);
    EXPECT_STREQ(control->GetWidget()->GetText(), "one\ntwo");
    EXPECT_STREQ(control->GetText().c_str(), "one\\ntwo");
    EXPECT_TRUE(control->GetWidget()->IsMultiLine());
}

TEST_F(ControlsTest, StaticTextWiderThanItsWrapWidthIsWrappedAndAsTallAsItsLines) {
    Load();
    // The test font is 15 high and 6 wide per character: a wrap width of 60 holds 10 characters a
    // line. The label draws its lines 2 fifths of the font height apart inside margins of that
    // spacing plus one pixel, so n lines need n x 15 + (n - 1) x 6 + 2 x 6 + 2.
    const int32_t spacing = 2 * (font.height / 5);
    struct Case {
        const char* name;
        const char* text;
        int32_t lines;
    };
    // At 10 characters a line: 8 characters fit on one line, 15 need 10 + 5, 26 need three lines
    // and 45 need five. In the last case the escaped line feed adds a break after the 15
    // characters' two lines, putting "pq" on a third.
    const Case cases[] = {
        {"fits on one line", "abcdefgh", 1},
        {"two lines", "abcdefghijklmno", 2},
        {"three lines", "abcdefghijklmnopqrstuvwxyz", 3},
        {"five lines", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs", 5},
        {"a line feed of its own", "abcdefghijklmno\\npq", 3},
    };
    auto* control = Control<CFormStaticControl>("Long");
    for (const Case& c : cases) {
        control->SetText(c.text);
        CJStaticText* widget = control->GetWidget();
        // For three lines: 3 x 15 + 2 x 6 + 2 x 6 + 2 = 45 + 12 + 12 + 2 = 71.
        const int32_t height = c.lines * font.height + (c.lines - 1) * spacing + 2 * spacing + 2;
        EXPECT_EQ(widget->GetHeight(), height) << c.name;
        const std::string shown = widget->GetText();
        // Wrapping writes real line feeds into the widget's text, one fewer than the number of
        // lines.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), c.lines - 1) << c.name << ": " << shown;
        // Every line ends inside the label, the last one included.
        const int32_t lastLineBottom = spacing + 1 + c.lines * font.height + (c.lines - 1) * spacing;
        EXPECT_LE(lastLineBottom, widget->GetHeight()) << c.name;
        // The width stays within the wrap width plus both margins, 60 + 12 + 2 = 74, yet is never
        // less than the widest text as measured in the font.
        EXPECT_LE(widget->GetWidth(), 60 + 2 * spacing + 2) << c.name;
        EXPECT_GE(widget->GetWidth(), FontMeasureTextWidth(AsFont(font), shown.c_str())) << c.name;
    }
    // "ab" is far short of the wrap width, so it keeps a single line and a width below 64.
    CJStaticText* narrow = Control<CFormStaticControl>("Short")->GetWidget();
    EXPECT_LT(narrow->GetWidth(), 64) << "keeps its natural width";
    EXPECT_EQ(std::string(narrow->GetText()), "ab");
}

// "Natural" sets the reference width. "Narrow Width" ends at exactly that width, while "Wide"
// keeps its 100.
TEST_F(ControlsTest, ButtonsAreNeverNarrowerThanTheirText) {
    Load();
    const int32_t natural = Control<CFormButtonControl>("Natural")->GetWidget()->GetWidth();
    EXPECT_GT(natural, 5);
    EXPECT_EQ(Control<CFormButtonControl>("Narrow Width")->GetWidget()->GetWidth(), natural);
    EXPECT_EQ(Control<CFormButtonControl>("Wide")->GetWidget()->GetWidth(), 100);
}

// A button naming no images still gets a widget, with an image width of 0 and no normal image.
// "Logo Button" takes Logo's 30 x 12, and with its top right at (200, 150) its left edge is 200 -
// 30 = 170 and its bottom 150 + 12 = 162.
TEST_F(ControlsTest, ImageButtonsTakeTheirSizeFromTheFirstFrameFound) {
    Load();
    auto* bare = Control<CFormImageButtonControl>("No Images");
    ASSERT_NE(bare->GetWidget(), nullptr) << "added all the same";
    EXPECT_EQ(bare->GetImageWidth(), 0);
    EXPECT_EQ(bare->GetWidget()->GetNormalImage(), nullptr);

    auto* logoButton = Control<CFormImageButtonControl>("Logo Button");
    CJImageButton* widget = logoButton->GetWidget();
    EXPECT_EQ(RectOf(widget), (Rect{170, 150, 200, 162})) << "top right anchored at 200,150";
    EXPECT_EQ(widget->GetHoverImage(), nullptr) << "a name the library lacks gives no image";
}

// Load rebuilds the window for each case. "Missing Picture" shows "!None" at 5 x 4 and "Logo
// Picture" shows Logo at 30 x 12, while "Sized Picture" is 20 x 8. At 0.5 the sizes halve to 15 x
// 6 and 10 x 4.
TEST_F(ControlsTest, PicturesShowTheirFrameOrNoneAtTheScaledSize) {
    struct Case {
        float scale;
        const char* name;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {1.0f, "Missing Picture", 5, 4}, {1.0f, "Logo Picture", 30, 12}, {1.0f, "Sized Picture", 20, 8},
        {0.5f, "Logo Picture", 15, 6},   {0.5f, "Sized Picture", 10, 4},
    };
    for (const Case& c : cases) {
        Load(c.scale);
        CJWindow* widget = Control<CFormPictureControl>(c.name)->GetWidget();
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->GetWidth(), c.width) << c.name << " at " << c.scale;
        EXPECT_EQ(widget->GetHeight(), c.height) << c.name << " at " << c.scale;
    }
}

// Filling with 0xFF makes every 16-bit pixel 0xFFFF, so the centre pixel of any copy reads as
// white. A copy exists only when the shown size differs from the frame's: Logo at 1.0 shows its
// own 30 x 12 frame, so there is none. Switching pages frees the copy along with the widget, and
// the next case then loads again.
TEST_F(ControlsTest, FramesOfAnotherSizeAreShownAsRescaledCopiesTheControlFrees) {
    logo.FillBytes(0xFF);
    struct Case {
        float scale;
        const char* name;
        bool rescaled;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {1.0f, "Logo Picture", false, 30, 12},
        {1.0f, "Sized Picture", true, 20, 8},
        {0.5f, "Logo Picture", true, 15, 6},
        {0.5f, "Sized Picture", true, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.scale);
        auto* picture = Control<CFormPictureControl>(c.name);
        const CFrameInterface* copy = picture->GetRescaledFrame();
        EXPECT_EQ(copy != nullptr, c.rescaled) << c.name << " at " << c.scale;
        if (copy) {
            EXPECT_EQ(static_cast<int32_t>(copy->GetWidth()), c.width) << c.name << " at " << c.scale;
            EXPECT_EQ(static_cast<int32_t>(copy->GetHeight()), c.height) << c.name << " at " << c.scale;
            EXPECT_EQ(copy->GetPixel(c.width / 2, c.height / 2), 0xFFFFu) << c.name << ": the logo's white";
        }
        window->SwitchToPage("Other");
        EXPECT_EQ(picture->GetRescaledFrame(), nullptr) << c.name << ": freed with the widget";
        Tick();
    }
}

// At half scale the button's images are 15 x 6, so the default image is a rescaled copy of Logo
// with pixel (7, 3) white. The widget is also 15 wide. The hover state has no frame and so no
// copy.
TEST_F(ControlsTest, ImageButtonStatesShowFramesAtTheImageSize) {
    logo.FillBytes(0xFF);
    none.FillBytes(0x00);
    Load(0.5f);
    auto* button = Control<CFormImageButtonControl>("Logo Button");
    const CFrameInterface* normal = button->GetRescaledImage(CFormImageButtonControl::kDefault);
    ASSERT_NE(normal, nullptr) << "a rescaled copy at half size";
    EXPECT_EQ(normal->GetWidth(), 15u);
    EXPECT_EQ(normal->GetHeight(), 6u);
    EXPECT_EQ(normal->GetPixel(7, 3), 0xFFFFu);
    EXPECT_EQ(button->GetWidget()->GetWidth(), 15) << "the button fits its images";
    EXPECT_EQ(button->GetRescaledImage(CFormImageButtonControl::kHover), nullptr) << "no frame for it";

    // A new default image while shown: "!None" (5 x 4) stretched to the button's 15 x 6 images.
    button->SetDefaultImage("!None");
    // The copy is made at the button's existing image size, not at the 5 x 4 of "!None". Its
    // zero-filled pixels read 0.
    const CFrameInterface* replaced = button->GetRescaledImage(CFormImageButtonControl::kDefault);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetWidth(), 15u);
    EXPECT_EQ(replaced->GetHeight(), 6u);
    EXPECT_EQ(replaced->GetPixel(7, 3), 0u);

    // Leaving the page frees the image copies along with the widget.
    window->SwitchToPage("Other");
    EXPECT_EQ(button->GetRescaledImage(CFormImageButtonControl::kDefault), nullptr);
    Tick();
}

namespace {

// Graphics that know their library's entries: a name they lack gives the first of them.
class FirstFrameGraphics : public TestGraphics {
public:
    // A name the library lacks falls back to the front entry of libraryFrames, and to nullptr when
    // that list is empty.
    CFrameInterface* LibraryFrameOrFirst(CFrameLibrary* library, const char* name) override {
        if (CFrameInterface* frame = LibraryFrame(library, name)) return frame;
        return libraryFrames.empty() ? nullptr : libraryFrames.front().second;
    }
};

}  // namespace

TEST_F(ControlsTest, NamesTheLibraryLacksShowItsFirstFrameAndPicturesTryNoneBeforeIt) {
    logo.FillBytes(0xFF);
    none.FillBytes(0x00);
    FirstFrameGraphics firstFrames;
    // Assigning through the base class copies the fixture graphics' state into firstFrames while
    // keeping its own override. The install below then routes lookups through that override until
    // the graphics are set back at the end.
    static_cast<TestGraphics&>(firstFrames) = graphics;
    SetToolkitGraphics(&firstFrames);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, CFrameInterface*>> library;
        // The picture named "nothing" at half scale: its size and the colour it shows (-1: none).
        int32_t pictureWidth, pictureHeight, pictureColour;
        // The image button whose hover image is named "Missing": the hover copy's colour (-1: none).
        int32_t hoverColour;
    };
    // With "!None" in the library, "Missing Picture" shows it: 5 x 4 at half scale truncates to 2
    // x 2, in black. Without it, the picture falls back to the first frame, Logo, at 15 x 6 in
    // white. An empty library leaves a 0 x 0 picture. The hover image "Missing" takes the first
    // frame, so it is black when "!None" comes first and white when Logo does.
    const Case cases[] = {
        {"\"!None\" before the first frame", {{"!None", &none}, {"Logo", &logo}}, 2, 2, 0x0000, 0x0000},
        {"first frame without \"!None\"", {{"Logo", &logo}}, 15, 6, 0xFFFF, 0xFFFF},
        {"an empty library gives none", {}, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firstFrames.libraryFrames = c.library;
        Load(0.5f);
        auto* picture = Control<CFormPictureControl>("Missing Picture");
        EXPECT_EQ(picture->GetWidget()->GetWidth(), c.pictureWidth);
        EXPECT_EQ(picture->GetWidget()->GetHeight(), c.pictureHeight);
        const CFrameInterface* shown = picture->GetRescaledFrame();
        EXPECT_EQ(shown ? static_cast<int32_t>(shown->GetPixel(0, 0)) : -1, c.pictureColour);

        auto* button = Control<CFormImageButtonControl>("Logo Button");
        const CFrameInterface* hover = button->GetRescaledImage(CFormImageButtonControl::kHover);
        EXPECT_EQ(hover ? static_cast<int32_t>(hover->GetPixel(7, 3)) : -1, c.hoverColour);
        // Empty image names find nothing even with the fallback, so the width stays 0.
        EXPECT_EQ(Control<CFormImageButtonControl>("No Images")->GetImageWidth(), 0) << "empty names name nothing";
        // Pages are closed and ticked before the next case loads its own window.
        window->ClosePages();
        Tick();
    }

    // A new default image the library lacks shows its first frame at the button's image size.
    firstFrames.libraryFrames = {{"!None", &none}, {"Logo", &logo}};
    Load(0.5f);
    auto* button = Control<CFormImageButtonControl>("Logo Button");
    button->SetDefaultImage("Absent");
    const CFrameInterface* replaced = button->GetRescaledImage(CFormImageButtonControl::kDefault);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetWidth(), 15u);
    EXPECT_EQ(replaced->GetPixel(7, 3), 0u) << "the first frame, \"!None\"";
    window->ClosePages();
    Tick();
    SetToolkitGraphics(&graphics);
}

TEST_F(ControlsTest, ASequenceControlPlaysItsOwnRescaledCopyOfTheListSequence) {
    // A 3-frame 8 x 6 animation at 12 frames per second in the "Sequences" list.
    {
        // The sequence is saved under "Seqs" as three white 8 x 6 frames at 12 frames per second
        // with blit type 1. These are the values the copy must keep.
        CSequence spin;
        spin.SetLoadFlags(0);
        spin.SetFramesPerSecond(12.0f);
        spin.SetBlitTypeIndex(1);
        for (int i = 0; i < 3; ++i) {
            auto* frame = new CFrame;
            frame->Create(8, 6, 32);
            frame->FillBytes(0xFF);
            spin.AddFrame(frame, false, false);
        }
        ASSERT_TRUE(spin.SaveSheetFile("Seqs", "Spin", false, 65, true));
        PutText("Seqs/Spin", "marker");
    }
    // The rig's stand-in sequences are of another kind, so the page is built before the list
    // has the sequence and the copy is then made as a creation at half scale makes it.
    Load(1.0f);
    auto* control = Control<CFormPictureSequenceControl>("Spinner");
    EXPECT_EQ(control->GetSequenceCopy(), nullptr) << "an empty list has no sequence to copy";
    // The list is pointed at "Seqs" only after the page is built, so the control made its widget
    // without a sequence to copy.
    GetSequenceList().SetLocation(nullptr, "Seqs", 0);
    // At half scale each 8 x 6 frame becomes 4 x 3, while the frame count, frame rate and blit
    // type carry over unchanged.
    control->MakeSequenceCopy(0.5f);
    const CSequence* copy = control->GetSequenceCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFrameCount(), 3u);
    EXPECT_FLOAT_EQ(copy->GetFramesPerSecond(), 12.0f);
    EXPECT_EQ(copy->GetBlitTypeIndex(), 1);
    for (uint32_t i = 0; i < copy->GetFrameCount(); ++i) {
        ASSERT_NE(copy->GetFrame(i), nullptr) << i;
        EXPECT_EQ(copy->GetFrame(i)->GetWidth(), 4u) << i;
        EXPECT_EQ(copy->GetFrame(i)->GetHeight(), 3u) << i;
    }
    // The sequence list is emptied so the saved sequence does not stay in it past this test.
    GetSequenceList().ClearEntries();
}

// Each control holds its user state while its page is hidden: typed text, the check box's clicked
// state, two progress ticks and selection 2. Returning to "Layout" builds new widgets that show
// that state again.
TEST_F(ControlsTest, UserStateSurvivesSwitchingPagesAndBack) {
    Load();
    Control<CFormEditControl>("Typed")->GetWidget()->SetText("typed here");
    Control<CFormCheckBoxControl>("Two Labels")->GetWidget()->Click();
    Control<CFormProgressBarControl>("Bar")->Tick();
    Control<CFormProgressBarControl>("Bar")->Tick();
    Control<CFormChoiceBoxControl>("Pick")->GetWidget()->SetSelection(2, true);

    window->SwitchToPage("Other");
    Tick();
    // The widget is gone while "Other" is shown, yet the control still answers with the typed
    // text.
    EXPECT_EQ(Control<CFormEditControl>("Typed")->GetWidget(), nullptr);
    EXPECT_STREQ(Control<CFormEditControl>("Typed")->GetText().c_str(), "typed here");
    window->SwitchToPage("Layout");
    Tick();

    EXPECT_STREQ(Control<CFormEditControl>("Typed")->GetWidget()->GetText(), "typed here");
    auto* box = Control<CFormCheckBoxControl>("Two Labels");
    // The state after the click, off, comes back together with its "Off" label.
    EXPECT_FALSE(box->GetState());
    EXPECT_FALSE(box->GetWidget()->IsChecked());
    EXPECT_STREQ(box->GetWidget()->GetText(), "Off");
    EXPECT_EQ(Control<CFormProgressBarControl>("Bar")->GetTickCount(), 2);
    EXPECT_EQ(Control<CFormProgressBarControl>("Bar")->GetWidget()->GetValueInt(), 2);
    EXPECT_EQ(Control<CFormChoiceBoxControl>("Pick")->GetSelection(), 2);
    EXPECT_EQ(Control<CFormChoiceBoxControl>("Pick")->GetWidget()->GetCurrentItem(), 2);
}

// "Same Label" shows "Label" in both states, while "Two Labels" switches between "On" and "Off".
// In every case the widget's checked state follows SetState.
TEST_F(ControlsTest, CheckBoxLabelsFollowTheState) {
    Load();
    struct Case {
        const char* control;
        bool state;
        const char* label;
    };
    const Case cases[] = {
        {"Same Label", false, "Label"}, {"Same Label", true, "Label"},
        {"Two Labels", true, "On"},     {"Two Labels", false, "Off"},
    };
    for (const Case& c : cases) {
        auto* box = Control<CFormCheckBoxControl>(c.control);
        box->SetState(c.state);
        EXPECT_STREQ(box->GetWidget()->GetText(), c.label) << c.control << " " << c.state;
        EXPECT_EQ(box->GetWidget()->IsChecked(), c.state) << c.control;
    }
}

TEST_F(ControlsTest, ChoiceBoxStartsOnItsDefaultSelection) {
    Load();
    auto* pick = Control<CFormChoiceBoxControl>("Pick");
    // The choice box starts on index 1, whose text is "red".
    EXPECT_EQ(pick->GetSelection(), 1);
    CRefString text;
    pick->GetWidget()->GetCurrentText(text);
    EXPECT_STREQ(text.c_str(), "red");
}

// The setters run while "Layout" is hidden, and their results show on its next showing.
// SetControlText changes only static text controls, so the edit control "Typed" still shows an
// empty text.
TEST_F(ControlsTest, SettersChangeHiddenControlsForTheirNextShowing) {
    Load();
    window->SwitchToPage("Other");
    Tick();
    window->SetControlText("Short", "changed");
    window->SetControlText("Typed", "not a static text");
    Control<CFormButtonControl>("Natural")->SetButtonText("Renamed");
    window->SwitchToPage("Layout");
    EXPECT_STREQ(Control<CFormStaticControl>("Short")->GetWidget()->GetText(), "changed");
    EXPECT_STREQ(Control<CFormEditControl>("Typed")->GetWidget()->GetText(), "") << "other classes are left alone";
    EXPECT_STREQ(Control<CFormButtonControl>("Natural")->GetWidget()->GetText(), "Renamed");
}

TEST_F(ControlsTest, ASequenceControlAddsItsWindowAndLetsItCloseAtTheNextTick) {
    Load();
    auto* spinner = Control<CFormPictureSequenceControl>("Spinner");
    EXPECT_NE(spinner->GetWidget(), nullptr);
    Tick();
    // The page goes while the screen is updating its windows: the sequence window's close is
    // deferred to the tick, which must not touch the window after it is gone.
    window->SwitchToPage("Other");
    // The control drops its widget pointer at once. The two ticks let the deferred close run, and
    // returning to "Layout" makes a new window.
    EXPECT_EQ(spinner->GetWidget(), nullptr);
    Tick();
    Tick();
    window->SwitchToPage("Layout");
    EXPECT_NE(spinner->GetWidget(), nullptr);
    Tick();
}
