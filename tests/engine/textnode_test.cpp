// Text nodes: the three justifications, drawing and the caret, editing, and the ".atx" reader.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "anim_support.h"
#include "engine/facade/EngineState.h"
#include "engine/text/Font.h"
#include "engine/text/TextNode.h"
#include "scene_support.h"

namespace {

// A text fixture that records listener callbacks and draws onto a 12x6 display, small enough to
// check whole rows.
class TextNodeTest : public ListeningSceneTest<RecordingListener> {
protected:
    void SetUp() override {
        ListeningSceneTest::SetUp();
        setDisplay(12, 6);
    }
    // A font without a sheet: A and B 8 wide, spacing 2, line height 12.
    Font* measureFont() {
        const char* text = "2 100 12 2\n65 A 0 0 8 8 0\n66 B 0 0 8 8 0\n";
        // Loading a name with no file still gives a font object, and parse then fills its glyph
        // table from the given text.
        Font* f = e.loadFont("absent");
        f->parse(reinterpret_cast<const uint8_t*>(text), std::strlen(text), "test");
        return f;
    }
    // Columns of row `y` that are lit, as a string of x positions.
    std::string litColumns(int y) const {
        // Scans one row across the whole display width and lists the non-zero columns, each
        // followed by a space, so an empty string means the row is dark.
        std::string out;
        for (int x = 0; x < e.state().displayWidth_; ++x)
            if (px(x, y) != 0) out += std::to_string(x) + " ";
        return out;
    }
    // Clears the display, places the node, and then transforms and draws it directly rather than
    // through the draw list, so only this node can light pixels.
    void drawAt(Text* t, float x, float y) {
        fill(0);
        e.shapeSetPosX(t, x);
        e.shapeSetPosY(t, y);
        t->transform(TransformRecord{});
        t->draw();
    }
};

TEST_F(TextNodeTest, PenPositionsFollowTheJustification) {
    Text* t = e.createText();
    e.textSetFont(t, measureFont());
    e.textSetText(t, u"AB\nA");
    e.shapeSetPosX(t, 100.0f);
    e.shapeSetPosY(t, 50.0f);
    const struct {
        const char* name;
        int justify;
        int count;
        float x, y;
    } cases[] = {
        {"left, whole text", Text::kLeft, 99, 110, 62},
        {"left, first two", Text::kLeft, 2, 120, 50},
        {"left, none", Text::kLeft, 0, 100, 50},
        {"centre: each line about x0", Text::kCentre, 4, 105, 62},
        {"centre, first line", Text::kCentre, 2, 110, 50},
        {"right: from the last character back", Text::kRight, 4, 80, 62},
        {"right, first line ends at x0", Text::kRight, 2, 80, 50},
    };
    for (const auto& c : cases) {
        e.textSetJustify(t, c.justify);
        EXPECT_EQ(e.textGetJustify(t), c.justify) << c.name;
        EXPECT_FLOAT_EQ(e.textGetPenX(t, c.count), c.x) << c.name;
        EXPECT_FLOAT_EQ(e.textGetPenY(t, c.count), c.y) << c.name;
    }
}

// Drawn at x 6, "AAB" lights 6 8 10 when left-justified, starts 6 - 3 = 3 when centred, and ends
// at 6 when right-justified. With right justification on several lines, the last line is drawn on
// row 1 and the one before it below.
TEST_F(TextNodeTest, GlyphsAreDrawnWhereTheLayoutPlacesThem) {
    // One-pixel glyphs with spacing 1: every glyph advances two pixels.
    Text* t = e.createText();
    e.textSetFont(t, e.loadFont("glyphs"));
    const struct {
        const char* name;
        int justify;
        const char16_t* text;
        const char* row1;
        const char* row3;
    } cases[] = {
        {"left", Text::kLeft, u"AAB", "6 8 10 ", ""},
        {"centre", Text::kCentre, u"AAB", "3 5 7 ", ""},
        {"right", Text::kRight, u"AAB", "0 2 4 ", ""},
        {"right: the last line on top", Text::kRight, u"A\nAB", "2 4 ", "4 "},
        {"centre: each line centred", Text::kCentre, u"AB\nA", "4 6 ", "5 "},
    };
    for (const auto& c : cases) {
        e.textSetJustify(t, c.justify);
        e.textSetText(t, c.text);
        drawAt(t, 6.0f, 1.0f);
        EXPECT_EQ(litColumns(1), c.row1) << c.name;
        EXPECT_EQ(litColumns(3), c.row3) << c.name;
    }
}

// Every field is written in every case, so each case differs from the loaded glyph only in its own
// extreme value.
TEST_F(TextNodeTest, GlyphFieldsAtTheIntLimitsDrawNothingAndDoNotOverflow) {
    Text* t = e.createText();
    Font* font = e.loadFont("glyphs");
    e.textSetFont(t, font);
    e.textSetText(t, u"A");
    const struct {
        const char* name;
        int x, y, width, height, offset;
        bool drawn;
    } cases[] = {
        {"as loaded", 0, 0, 1, 1, 0, true},
        {"x at the limit", INT_MAX, 0, 1, 1, 0, false},
        {"width at the limit", 0, 0, INT_MAX, 1, 0, false},
        {"x and width at the limits", INT_MAX - 1, 0, INT_MAX, 1, 0, false},
        {"negative x, huge width", INT_MIN, 0, INT_MAX, 1, 0, false},
        {"height at the limit", 0, 0, 1, INT_MAX, 0, false},
        {"y at the limit", 0, INT_MAX, 1, 1, 0, false},
        {"offset at the lower limit", 0, 0, 1, 1, INT_MIN, false},
        {"offset at the upper limit", 0, 0, 1, 1, INT_MAX, false},
    };
    for (const auto& c : cases) {
        e.fontSetGlyphX(font, 'A', c.x);
        e.fontSetGlyphY(font, 'A', c.y);
        e.fontSetGlyphWidth(font, 'A', c.width);
        e.fontSetGlyphHeight(font, 'A', c.height);
        e.fontSetGlyphOffset(font, 'A', c.offset);
        drawAt(t, 6.0f, 1.0f);
        // A glyph with any field far outside every sheet is dropped whole.
        bool lit = false;
        // Any lit pixel on any row counts as drawn.
        for (int y = 0; y < e.state().displayHeight_; ++y) lit = lit || !litColumns(y).empty();
        EXPECT_EQ(lit, c.drawn) << c.name;
    }
}

// The caret shows only while editing and only when the fractional part of the engine time is at
// least one half (0.7 and 3.6, not 0.2). It lands one advance past the text, at column 2.
TEST_F(TextNodeTest, TheCaretShowsForHalfOfEachSecond) {
    Text* t = e.createText();
    e.textSetFont(t, e.loadFont("glyphs"));
    e.textSetText(t, u"A");
    const struct {
        const char* name;
        bool edit;
        double time;
        const char* row;
    } cases[] = {
        {"first half of a second", true, 0.2, "0 "},
        {"second half of a second", true, 0.7, "0 2 "},
        {"second half of a later second", true, 3.6, "0 2 "},
        {"not editing", false, 0.7, "0 "},
    };
    for (const auto& c : cases) {
        e.textEnableEdit(t, c.edit);
        // The engine time is set directly, so the blink phase needs no clock.
        e.state().engineTime_ = c.time;
        drawAt(t, 0.0f, 0.0f);
        EXPECT_EQ(litColumns(0), c.row) << c.name;
    }
}

// A line of the maximum length must still draw under every justification, and the left pen for an
// over-long count is 6 plus 2 per character. The huge spacing and positions below must only be
// survived.
TEST_F(TextNodeTest, AWordWiderThanItsLineStillEndsTheLayout) {
    Text* t = e.createText();
    e.textSetFont(t, e.loadFont("glyphs"));
    std::u16string wide(FixedString::kMaxChars, u'A');
    e.textSetText(t, wide.c_str());
    for (int justify : {Text::kLeft, Text::kCentre, Text::kRight}) {
        e.textSetJustify(t, justify);
        drawAt(t, 6.0f, 0.0f);
        EXPECT_FALSE(litColumns(0).empty()) << justify;
    }
    e.textSetJustify(t, Text::kLeft);
    EXPECT_FLOAT_EQ(e.textGetPenX(t, 9999), 6.0f + 2.0f * FixedString::kMaxChars);
    // A huge spacing or position never wraps into a crash.
    e.fontSetSpacing(e.textGetFont(t), 2000000000);
    drawAt(t, 3e9f, 0.0f);
    e.textSetJustify(t, Text::kCentre);
    drawAt(t, -3e9f, 0.0f);
}

// Input counts only while editing and only for characters in the edit set. Each digit here
// advances 8 + 2 = 10, so "78" fits the width of 20 and a third digit at 30 is refused. Escape
// (27) and Enter (13) each end editing with one edits-done report, while turning editing off by
// call makes no report.
TEST_F(TextNodeTest, EditingTakesOnlyTheAcceptedCharacters) {
    Text* t = e.createText();
    e.textSetFont(t, measureFont());
    e.textSetEditChars(t, u"0123456789");
    e.textSetMaxWidth(t, 20);
    // Characters while editing is off are ignored.
    t->input('1');
    EXPECT_EQ(e.textGetText(t), FixedString(u""));
    e.textEnableEdit(t, true);
    EXPECT_TRUE(e.textIsEditEnabled(t));
    t->input(8);  // backspace on the empty text
    t->input('x');
    t->input('7');
    EXPECT_EQ(e.textGetText(t), FixedString(u"7"));
    // Digits have no glyph in this font: only the spacing counts. Give them width 8.
    for (char16_t d = '0'; d <= '9'; ++d) e.fontSetGlyphWidth(e.textGetFont(t), d, 8);
    // Characters sent through the scene reach the node the same way as direct input.
    textNodesChar(e.state().scene_, '8');
    textNodesChar(e.state().scene_, '9');  // 30 pixels: refused
    EXPECT_EQ(e.textGetText(t), FixedString(u"78"));
    t->input(8);
    EXPECT_EQ(e.textGetText(t), FixedString(u"7"));
    t->input(27);
    EXPECT_FALSE(e.textIsEditEnabled(t));
    ASSERT_EQ(listener.editsDone.size(), 1u);
    EXPECT_EQ(listener.editsDone[0], t);
    e.textEnableEdit(t, false);
    EXPECT_EQ(listener.editsDone.size(), 1u);
    e.textEnableEdit(t, true);
    t->input(13);
    EXPECT_EQ(listener.editsDone.size(), 2u);
    // Text set directly is not held to the max width.
    e.textSetText(t, u"123456");
    EXPECT_EQ(e.textGetText(t), FixedString(u"123456"));
}

// The text file sets placement, colour, blend, justification, text and a font of its own, and the
// node joins the scene root. Releasing it drops the node's name from the scene.
TEST_F(TextNodeTest, LoadsFromTheTextFolder) {
    Text* t = e.loadText("title");
    EXPECT_STREQ(t->getName(), "title");
    EXPECT_EQ(e.nodeGetType(t), kTypeText);
    EXPECT_FLOAT_EQ(t->posX_, 10.0f);
    EXPECT_FLOAT_EQ(t->posY_, 20.0f);
    EXPECT_FLOAT_EQ(t->depth_, -5.0f);
    EXPECT_FLOAT_EQ(e.shapeGetColorG(t), 0.5f);
    EXPECT_FLOAT_EQ(e.shapeGetColorB(t), 0.25f);
    EXPECT_EQ(e.shapeGetBlendFunc(t), 1);
    EXPECT_EQ(e.textGetJustify(t), Text::kCentre);
    EXPECT_EQ(e.textGetText(t), FixedString(u"ABBA"));
    ASSERT_NE(e.textGetFont(t), nullptr);
    EXPECT_EQ(e.fontGetGlyphX(e.textGetFont(t), 'B'), 1);
    EXPECT_EQ(t->parent_, e.sceneGetRoot());
    // The node's own font goes with it.
    e.releaseText(t);
    EXPECT_EQ(e.findNode("title"), nullptr);
}

// A missing file still gives a named node, with a debug line and no font. That node draws nothing,
// and its pen never leaves its x position.
TEST_F(TextNodeTest, AMissingFileGivesAnEmptyTextAndADebugLine) {
    DebugLines debug;
    Text* t = e.loadText("nowhere");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->getName(), "nowhere");
    EXPECT_TRUE(debug.contains("Unable to locate text file"));
    EXPECT_EQ(e.textGetFont(t), nullptr);
    drawAt(t, 1.0f, 1.0f);
    EXPECT_EQ(litColumns(1), "");
    EXPECT_FLOAT_EQ(e.textGetPenX(t, 3), 1.0f);
}

// A font borrowed from another node is cleared from the borrower when its owner goes, so the
// borrower draws nothing rather than using a freed font.
TEST_F(TextNodeTest, ASharedFontLeavesWithItsOwner) {
    Text* owner = e.loadText("title");
    Text* borrower = e.createText();
    e.textSetFont(borrower, e.textGetFont(owner));
    e.textSetText(borrower, u"AB");
    e.releaseText(owner);
    EXPECT_EQ(e.textGetFont(borrower), nullptr);
    drawAt(borrower, 0.0f, 0.0f);
    EXPECT_EQ(litColumns(0), "");
}

}  // namespace
