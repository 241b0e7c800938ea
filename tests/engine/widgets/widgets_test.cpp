// Widgets: hit rectangles, press and release reports, radio groups, sliders, text box wrap,
// the disabled look and the ".aui" reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/facade/EngineState.h"
#include "engine/scene_support.h"
#include "engine/text/TextNode.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Radio.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Textbox.h"
#include "engine/widgets/WidgetFile.h"

namespace {

// Records each report as the event word, a space and the widget's name; all() joins them with ", "
// for comparison with a case's expected string, and gives "" when nothing was reported.
struct WidgetListener : ScreenListener {
    void add(const char* what, Resource* r) { events.push_back(std::string(what) + " " + r->getName()); }
    void onButtonDown(Button* b) override { add("down", b); }
    void onButtonUp(Button* b) override { add("up", b); }
    void onRadioSelected(Radio* r) override { add("selected", r); }
    void onRadioDeselected(Radio* r) override { add("deselected", r); }
    void onCheckboxChecked(Checkbox* c) override { add("checked", c); }
    void onCheckboxUnchecked(Checkbox* c) override { add("unchecked", c); }
    void onSliderPressed(Slider* s) override { add("pressed", s); }
    void onSliderReleased(Slider* s) override { add("released", s); }
    void onSliderChanged(Slider* s) override { add("changed", s); }
    std::string all() const {
        std::string s;
        // The separator is added only once s already holds an event, so the first event stands
        // without a leading comma.
        for (const std::string& ev : events) s += (s.empty() ? "" : ", ") + ev;
        return s;
    }
    std::vector<std::string> events;
};

class WidgetTest : public ListeningSceneTest<WidgetListener> {
protected:
    // World positions come from the walk, as they do each frame.
    void walk() {
        // The hit tests read world positions, so each test walks after loading or rescaling a
        // widget and before sending the mouse.
        e.state().drawList_.reset();
        e.transformScene();
    }
    // Goes through the engine's input routes, as real mouse input does, rather than calling a
    // widget's own press or release.
    void mouse(MouseKind kind, int x, int y) { engineInputRoutes()->widgetsMouse(e, kind, x, y); }

};

struct HitCase {
    const char* name;
    float scale;
    int x, y;
    bool inside;
};

// Edges are outside: for "ok" at (10, 20), 40 x 20, a hit needs 10 < x < 50 and 20 < y < 40. At
// scale 2 the far edges move to 10 + 80 = 90 and 20 + 40 = 60, so (89, 59) is in and x 90 out.
TEST_F(WidgetTest, HitRectanglesAreStrict) {
    // "ok" sits at (10, 20) and is 40 x 20.
    const HitCase cases[] = {
        {"left edge", 1, 10, 30, false},   {"top edge", 1, 30, 20, false},     {"just inside", 1, 11, 21, true},
        {"far corner inside", 1, 49, 39, true}, {"right edge", 1, 50, 30, false}, {"bottom edge", 1, 30, 40, false},
        {"scaled twice", 2, 89, 59, true},  {"scaled edge", 2, 90, 30, false},
    };
    Button* b = e.loadButton("ok");
    for (const HitCase& c : cases) {
        b->scaleX_ = c.scale;
        b->scaleY_ = c.scale;
        walk();
        EXPECT_EQ(b->contains(c.x, c.y), c.inside) << c.name;
    }
}

struct ClickCase {
    const char* name;
    bool enabled;
    bool input;
    int pressX, pressY, releaseX, releaseY;
    const char* events;
    bool pressedAfter;
};

// A press at x 10 is on the left edge, so it counts as outside like any other press outside and
// nothing is reported. A release outside after a press inside gives "down" without "up" and still
// leaves the button unpressed.
TEST_F(WidgetTest, ButtonsReportPressAndRelease) {
    const ClickCase cases[] = {
        {"click inside", true, true, 20, 30, 21, 31, "down ok, up ok", false},
        {"release outside", true, true, 20, 30, 5, 5, "down ok", false},
        {"press outside", true, true, 5, 5, 20, 30, "", false},
        {"press on the edge", true, true, 10, 30, 20, 30, "", false},
        {"disabled", false, true, 20, 30, 20, 30, "", false},
    };
    for (const ClickCase& c : cases) {
        Button* b = e.loadButton("ok");
        e.windowSetEnable(b, c.enabled);
        walk();
        listener.events.clear();
        mouse(MouseKind::LeftPress, c.pressX, c.pressY);
        mouse(MouseKind::LeftRelease, c.releaseX, c.releaseY);
        EXPECT_EQ(listener.all(), c.events) << c.name;
        EXPECT_EQ(e.buttonIsPressed(b), c.pressedAfter) << c.name;
        // Each case loads its own button and releases it, so no earlier button catches the next
        // case's clicks.
        e.releaseButton(b);
    }
}

// The press is made with input on; the release made with input off neither ends the press nor
// reports, and the same release once input is back gives "up".
TEST_F(WidgetTest, WithInputOffAPressedButtonKeepsItsState) {
    Button* b = e.loadButton("ok");
    walk();
    b->leftPress(20, 30);
    e.disableInput();
    b->leftRelease(20, 30);
    EXPECT_TRUE(e.buttonIsPressed(b));
    EXPECT_EQ(listener.all(), "down ok");
    e.enableInput();
    b->leftRelease(20, 30);
    EXPECT_FALSE(e.buttonIsPressed(b));
    EXPECT_EQ(listener.all(), "down ok, up ok");
}

// Two ways to get nothing: the released button, then a button hung under a shape that is not the
// current root.
TEST_F(WidgetTest, AReleasedButtonGetsNoInput) {
    Button* b = e.loadButton("ok");
    walk();
    e.releaseButton(b);
    mouse(MouseKind::LeftPress, 20, 30);
    EXPECT_EQ(listener.all(), "");
    // Under a root that is not current, a button gets nothing either.
    Shape* other = e.createShape();
    e.sceneGetRoot()->removeChild(other);
    Button* hidden = e.loadButton("ok");
    e.sceneGetRoot()->removeChild(hidden);
    other->addChild(hidden);
    walk();
    mouse(MouseKind::LeftPress, 20, 30);
    EXPECT_EQ(listener.all(), "");
}

// The sibling list ends up holding b and c once each: the second add of c and a's add of itself
// show up in no report below.
TEST_F(WidgetTest, RadiosUncheckOnlyTheirOwnSiblings) {
    Radio* a = e.loadRadio("pick");
    Radio* b = e.loadRadio("pick");
    Radio* c = e.loadRadio("pick");
    e.radioAddSibling(a, b);
    e.radioAddSibling(a, c);
    e.radioAddSibling(a, c);
    e.radioAddSibling(a, a);
    walk();
    a->leftPress(20, 30);
    // The radios loaded from "pick" are named pick, pick1 and pick2 in load order; the siblings
    // are deselected before a's own selection is reported.
    EXPECT_EQ(listener.all(), "deselected pick1, deselected pick2, selected pick");
    listener.events.clear();
    // A press on an already checked radio reports no selection, so the release gives only "up".
    a->leftPress(20, 30);
    a->leftRelease(20, 30);
    EXPECT_EQ(listener.all(), "up pick") << "a checked radio reports no choice";
    listener.events.clear();
    // b lists no siblings, so checking b reports its selection alone and a stays checked.
    e.radioSetChecked(b, true);
    EXPECT_EQ(listener.all(), "selected pick1");
    EXPECT_TRUE(e.radioGetChecked(a)) << "b does not list a";
    // Setting a to unchecked leaves it checked.
    e.radioSetChecked(a, false);
    EXPECT_TRUE(e.radioGetChecked(a));
    // A released radio leaves the groups it was in.
    e.releaseRadio(c);
    listener.events.clear();
    e.radioSetChecked(e.loadRadio("pick"), true);
    a->leftPress(1000, 1000);
    EXPECT_EQ(listener.all(), "selected pick2");
}

// Two clicks toggle the box on and then off, reporting checked and unchecked and no down or up.
TEST_F(WidgetTest, CheckBoxesToggleAndNeverClick) {
    Checkbox* box = e.loadCheckbox("pick");
    walk();
    box->leftPress(20, 30);
    box->leftRelease(20, 30);
    box->leftPress(20, 30);
    box->leftRelease(20, 30);
    EXPECT_EQ(listener.all(), "checked pick, unchecked pick");
    // Checking through the engine reports nothing; after a step the mark is visible and one depth
    // unit nearer than the box.
    e.checkboxSetChecked(box, true);
    box->step();
    ASSERT_NE(e.checkboxGetValue(box), nullptr);
    EXPECT_EQ(e.checkboxGetValue(box)->visible_, 1.0f);
    EXPECT_EQ(e.checkboxGetValue(box)->depth_, box->depth_ - 1.0f);
    EXPECT_EQ(listener.all(), "checked pick, unchecked pick");
}

struct SliderCase {
    const char* name;
    const char* file;
    std::vector<int> moves;  // world x of the press, then of each move while dragging
    float expected;
    const char* events;
};

// "volume" maps world x 20 to 120 onto 0 to 1: a press at 70 gives (70 - 20) / 100 = 0.5, and
// drags to 500 or -50 hold at 1 and 0. "flat" has no travel, so world x 60 gives 0 and anything
// right of it 1. The press reports "pressed" and "changed", each move one more "changed".
TEST_F(WidgetTest, SlidersClampAndKeepValues) {
    // "volume" is at x 10 with its travel from local 10 to 110; "flat" has both ends at 50.
    const SliderCase cases[] = {
        {"press at min", "volume", {20}, 0.0f, "pressed volume, changed volume"},
        {"press in the middle", "volume", {70}, 0.5f, "pressed volume, changed volume"},
        {"dragged beyond max", "volume", {70, 500}, 1.0f, "pressed volume, changed volume, changed volume"},
        {"dragged before min", "volume", {70, -50}, 0.0f, "pressed volume, changed volume, changed volume"},
        {"no travel at its point", "flat", {60}, 0.0f, "pressed flat, changed flat"},
        {"no travel right of it", "flat", {61}, 1.0f, "pressed flat, changed flat"},
    };
    for (const SliderCase& c : cases) {
        Slider* s = e.loadSlider(c.file);
        walk();
        listener.events.clear();
        // y 25 is used for every press and move, so only x decides the value.
        s->leftPress(c.moves[0], 25);
        for (size_t i = 1; i < c.moves.size(); ++i) s->mouseMove(c.moves[i], 25);
        EXPECT_FLOAT_EQ(e.sliderGetValue(s), c.expected) << c.name;
        EXPECT_EQ(listener.all(), c.events) << c.name;
        // A release at (0, 0), outside the slider, still ends the drag.
        s->leftRelease(0, 0);
        EXPECT_FALSE(e.sliderIsDragging(s)) << c.name;
        e.releaseSlider(s);
    }
}

TEST_F(WidgetTest, ASliderValueIsKeptAsWritten) {
    Slider* s = e.loadSlider("volume");
    // A value written through the engine is kept at 2.0; only input is held to 0..1.
    e.sliderSetValue(s, 2.0f);
    s->step();
    EXPECT_FLOAT_EQ(e.sliderGetValue(s), 2.0f);
    // Travel 100 x 2 + min 10 - half the knob's width 4.
    EXPECT_FLOAT_EQ(e.sliderGetSprite2(s)->posX_, 208.0f);
    EXPECT_FLOAT_EQ(e.sliderGetSprite2(s)->posY_, 7.0f);
    EXPECT_FLOAT_EQ(e.sliderGetSprite2(s)->depth_, s->depth_ - 1.0f);
    // The knob is placed for value 2, 100 x 2 + 10 - 4 = 208, one depth unit nearer than the
    // slider; a move with no press before it changes nothing and reports nothing.
    s->mouseMove(20, 25);
    EXPECT_EQ(listener.all(), "") << "a move without a press is no drag";
}

// Disabling raises each child's blend by one, 12 to 13, and shows only the normal look; enabling
// brings every child back to 12.
TEST_F(WidgetTest, DisabledWidgetsLookGreyAndShowTheNormalLook) {
    Button* b = e.loadButton("ok");
    b->blend_ = 12;
    e.windowSetEnable(b, false);
    b->step();
    for (int i = 0; i < b->childCount(); ++i) EXPECT_EQ(b->child(i)->blend_, 13) << i;
    EXPECT_EQ(e.buttonGetSprite1(b)->visible_, 1.0f);
    EXPECT_EQ(e.buttonGetSprite2(b)->visible_, 0.0f);
    EXPECT_EQ(e.buttonGetSprite3(b)->visible_, 0.0f);
    e.windowSetEnable(b, true);
    b->step();
    for (int i = 0; i < b->childCount(); ++i) EXPECT_EQ(b->child(i)->blend_, 12) << i;
    // A disabled slider's track and knob get blend 13 as well.
    Slider* s = e.loadSlider("volume");
    e.windowSetEnable(s, false);
    s->step();
    EXPECT_EQ(e.sliderGetSprite1(s)->blend_, 13);
    EXPECT_EQ(e.sliderGetSprite2(s)->blend_, 13);
}

struct WrapCase {
    const char* name;
    const char16_t* text;
    uint32_t width;
    const char16_t* expected;
};

// Wrapping adds words while the line stays within the width: at 100, "a b" measures 85 and fits,
// but "a b c" is 130, so the line breaks after b.
TEST_F(WidgetTest, TextWrapsAtTheBoxWidth) {
    // Every letter measures 40 and a space 5, so "a b" is 85 and "a b c" 130.
    auto measure = [](const char16_t* s) {
        int w = 0;
        for (; *s; ++s) w += *s == u' ' ? 5 : 40;
        return w;
    };
    // Every word in the output is followed by a space and each break comes after that space; runs
    // of spaces leave no empty words, a word wider than the box goes on a line of its own, and
    // empty text gives empty output.
    const WrapCase cases[] = {
        {"two words a line", u"a b c d e", 100, u"a b \nc d \ne "},
        {"all on one line", u"a b c", 200, u"a b c "},
        {"empty words skipped", u"a  b", 200, u"a b "},
        {"a word wider than the box stands alone", u"a long b", 100, u"a \nlong \nb "},
        {"every word too wide", u"a b c", 30, u"a \nb \nc "},
        {"nothing", u"", 100, u""},
    };
    for (const WrapCase& c : cases) {
        const FixedString out = wrapWords(c.text, c.width, measure);
        EXPECT_TRUE(out == FixedString(c.expected)) << c.name;
    }
}

// The text node hangs under the background sprite at x 3. The text is read back as written.
TEST_F(WidgetTest, TextBoxesHoldTheTextUnwrapped) {
    Textbox* box = e.loadTextbox("note");
    ASSERT_NE(e.textboxGetSprite1(box), nullptr);
    ASSERT_NE(e.textboxGetSprite2(box), nullptr);
    ASSERT_NE(box->textNode(), nullptr);
    EXPECT_EQ(box->textNode()->parent_, e.textboxGetSprite1(box));
    EXPECT_FLOAT_EQ(box->textNode()->posX_, 3.0f);
    e.textboxSetText(box, "AB AB");
    EXPECT_TRUE(e.textboxGetText(box) == FixedString("AB AB"));
    // Components are held to 0..1 and stored blue first: red 2.0 becomes 1.0 at index 2, blue -1.0
    // becomes 0.0 at index 0.
    e.textboxSetTextColor(box, 2.0f, 0.5f, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(box->textNode()->color_[2], 1.0f);
    EXPECT_FLOAT_EQ(box->textNode()->color_[0], 0.0f);
    box->step();
    EXPECT_EQ(box->textNode()->depth_, box->depth_ - 1.0f);
    e.releaseTextbox(box);
}

struct FileCase {
    const char* name;
    WidgetKind kind;
    const char* text;
    bool complete;
    size_t sprites;
};

// Each line is a kind letter and seven numbers, then sprite names and the kind's own numbers:
// three sprites for a button, four for a radio, two for a slider and one for a text box, whose
// font name is not counted. A button line read as a radio takes "40" as its fourth sprite name and
// then runs out, so it fails with four read; the letter itself does not stop it.
TEST_F(WidgetTest, TheReaderReadsTheFieldsOfTheKindAsked) {
    const FileCase cases[] = {
        {"button", WidgetKind::Button, "b 0 0 0 0 1 1 1 s1 s2 s3 40 20", true, 3},
        {"radio", WidgetKind::Radio, "r 0 0 0 0 1 1 1 s1 s2 s3 m 40 20", true, 4},
        {"button file read as a radio", WidgetKind::Radio, "b 0 0 0 0 1 1 1 s1 s2 s3 40 20", false, 4},
        {"slider", WidgetKind::Slider, "s 0 0 0 0 1 1 1 t k 1 2 3 4 5 6 7", true, 2},
        {"textbox", WidgetKind::Textbox, "t 0 0 0 0 1 1 1 bg font 1 2 3.5 4", true, 1},
        {"cut placement", WidgetKind::Button, "b 0 0 0", false, 0},
        {"empty", WidgetKind::Slider, "", false, 0},
    };
    for (const FileCase& c : cases) {
        WidgetFile f;
        EXPECT_EQ(parseWidgetFile(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text), c.kind, f),
                  c.complete)
            << c.name;
        // The sprite names read before a failure stay in the file, as the radio case's four shows.
        EXPECT_EQ(f.sprites.size(), c.sprites) << c.name;
    }
}

// A missing file still gives a widget with the asked name, but with no children, and so does a
// damaged file; neither reports the clicks at (1, 1).
TEST_F(WidgetTest, DamagedOrMissingFilesLeaveEmptyWidgets) {
    Button* missing = e.loadButton("absent");
    EXPECT_STREQ(missing->getName(), "absent");
    EXPECT_EQ(missing->childCount(), 0);
    Slider* cut = e.loadSlider("../malformed/ui/cut");
    EXPECT_EQ(cut->childCount(), 0);
    walk();
    mouse(MouseKind::LeftPress, 1, 1);
    mouse(MouseKind::LeftRelease, 1, 1);
    EXPECT_EQ(listener.all(), "");
}

TEST_F(WidgetTest, TheGamesWidgetsLoad) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(PELMO_BINARY_DIR) / "generated" / "Pelmo";
    std::error_code ec;
    std::vector<std::string> names;
    // The error code takes a missing ui folder without throwing, so names stays empty and the test
    // is skipped below.
    for (const auto& entry : fs::directory_iterator(data / "ui", ec))
        if (entry.path().extension() == ".aui") names.push_back(entry.path().stem().string());
    if (names.empty()) GTEST_SKIP() << "the game's data is not built";
    e.state().files_.packs.unmountAll();
    e.state().files_.packs.mount(data.string().c_str());
    // Every pack is unmounted first, so each file is read only from the built game data mounted
    // here.
    for (const std::string& name : names) {
        const FixedString n(name.c_str());
        Window* w = nullptr;
        // The loader is picked by the file's name: the three volume and quality names load as
        // sliders, "fullscreen" as a check box, the tip and talk boxes as text boxes, and every
        // other name as a button.
        if (name == "sound_volume" || name == "music_volume" || name == "graphics_quality")
            w = e.loadSlider(n);
        else if (name == "fullscreen")
            w = e.loadCheckbox(n);
        else if (name == "tipbox" || name == "talkbox")
            w = e.loadTextbox(n);
        else
            w = e.loadButton(n);
        EXPECT_STREQ(w->getName(), name.c_str());
        EXPECT_GT(w->width(), 0u) << name;
        ASSERT_GT(w->childCount(), 0) << name;
        for (int i = 0; i < w->childCount(); ++i) {
            // Only sprite children are checked, and each must hold at least one frame, so a look
            // whose image did not load fails here.
            if (w->child(i)->getType() == kTypeSprite) {
                EXPECT_GT(static_cast<Sprite*>(w->child(i))->frameCount(), 0) << name << " " << i;
            }
        }
    }
}

}  // namespace
