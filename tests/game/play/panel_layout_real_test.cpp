// Panels and their texts as the game lays them out, on the real engine and the game's data: every
// tutorial text in the talker's box and every tip in the tip panel's bubble stays inside its
// panel's picture, with a margin, and clear of the panel's button; the options' controls stand
// inside the options panel's border; the bonus banners' text stands out from any board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Textbox.h"
#include "game/play/PlayRig.h"
#include "game/screens/ScoreboardScreen.h"

using playtest::PlayRig;

namespace {

// Space kept between the text and its panel's edge, and between the text and the button.
constexpr float kMargin = 8.0f;
// A frame lasts at least 8 ms of the rig's engine time.
constexpr int kSecond = 125;

struct Area {
    float left, top, right, bottom;
    Area grown(float by) const { return {left - by, top - by, right + by, bottom + by}; }
    bool meets(const Area& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

std::string describe(const Area& a) {
    return "(" + std::to_string(static_cast<int>(a.left)) + ", " + std::to_string(static_cast<int>(a.top)) + ") - (" +
           std::to_string(static_cast<int>(a.right)) + ", " + std::to_string(static_cast<int>(a.bottom)) + ")";
}

// The laid-out text of a text box in its box's coordinates: each line as wide as the font measures
// it, one glyph cell (glow included) high at its line's place.
Area laidOutText(Engine& e, Textbox* box, int& lines) {
    Sprite* background = e.textboxGetSprite1(box);
    Text* text = static_cast<Text*>(e.shapeGetChild(background, 0));
    Font* font = e.textGetFont(text);
    const std::string wrapped = e.textGetText(text).toNarrow();
    int widest = 0;
    lines = 0;
    size_t start = 0;
    while (start <= wrapped.size()) {
        size_t end = wrapped.find('\n', start);
        if (end == std::string::npos) end = wrapped.size();
        std::string line = wrapped.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty() || end < wrapped.size()) ++lines;
        widest = std::max(widest, e.fontGetTextWidth(font, FixedString(line.c_str())));
        start = end + 1;
    }
    const float x = e.shapeGetPosX(background) + e.shapeGetPosX(text);
    const float y = e.shapeGetPosY(background) + e.shapeGetPosY(text);
    const int cell = e.fontGetGlyphHeight(font, 'g');
    return {x, y, x + static_cast<float>(widest),
            y + static_cast<float>((lines - 1) * e.fontGetLineHeight(font) + cell)};
}

// Whether an area lies on the opaque body of the box's picture (its four corners do: the pictures
// are convex).
bool onPanel(Engine& e, Textbox* box, const Area& a) {
    Sprite* background = e.textboxGetSprite1(box);
    Image* picture = e.spriteGetFrame(background, 0);
    if (!picture || !e.imageLock(picture)) return false;
    const float ox = e.shapeGetPosX(background);
    const float oy = e.shapeGetPosY(background);
    bool inside = true;
    for (float x : {a.left, a.right})
        for (float y : {a.top, a.bottom}) {
            const int px = static_cast<int>(x - ox);
            const int py = static_cast<int>(y - oy);
            inside = inside && px >= 0 && py >= 0 && px < e.imageGetWidth(picture) && py < e.imageGetHeight(picture) &&
                     e.imageGetPixelA(picture, px, py) >= 0.9f;
        }
    e.imageUnlock(picture);
    return inside;
}

Area buttonArea(Engine& e, Button* button, float offsetX, float offsetY) {
    const float x = e.shapeGetPosX(button) + offsetX;
    const float y = e.shapeGetPosY(button) + offsetY;
    return {x, y, x + static_cast<float>(e.windowGetWidth(button)), y + static_cast<float>(e.windowGetHeight(button))};
}

class PanelLayout : public ::testing::Test {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    // The player's "user.cfg" in the working folder (the rig's files go when the test ends).
    static void writeDisplaySize(int width, int height) {
        std::FILE* f = std::fopen("user.cfg", "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "displayWidth=%d\ndisplayHeight=%d\n", width, height);
        std::fclose(f);
    }
    playtest::ScratchFiles scratch_;
};

TEST_F(PanelLayout, EveryTalkTextStaysInsideItsPanelAndClearOfItsButton) {
    PlayRig rig;
    Engine& e = rig.engine();
    GameScreen& play = rig.play();
    struct Case {
        std::string key;
        bool tutorial;
    };
    std::vector<Case> cases;
    for (int n = 1; n <= e.getVarInt(FixedString("tutorialCount")); ++n) cases.push_back({"tutorial" + std::to_string(n), true});
    for (int n = 0; n < TipPanel::kTipCount; ++n) cases.push_back({"talkMessage" + std::to_string(n), false});
    ASSERT_EQ(cases.size(), 3u + TipPanel::kTipCount);
    for (const Case& c : cases) {
        const FixedString text = e.getVarString(FixedString(c.key.c_str()));
        ASSERT_FALSE(text.empty()) << c.key;
        Textbox* box = nullptr;
        Area button{};
        if (c.tutorial) {
            TutorialTalker& talker = play.getTalker();
            talker.setText(text);
            box = talker.getBox();
            // The talker's button stands beside its box under the panel's root.
            button = buttonArea(e, talker.getDoneButton(), -e.shapeGetPosX(box), -e.shapeGetPosY(box));
        } else {
            box = play.getTipPanel().getBox();
            e.textboxSetText(box, text);
            // The tip panel's button stands inside its box.
            button = buttonArea(e, play.getTipPanel().getDoneButton(), 0.0f, 0.0f);
        }
        ASSERT_NE(box, nullptr) << c.key;
        int lines = 0;
        const Area area = laidOutText(e, box, lines);
        EXPECT_GE(lines, 1) << c.key;
        EXPECT_TRUE(onPanel(e, box, area.grown(kMargin)))
            << c.key << ": " << lines << " lines at " << describe(area) << " leave the panel or its margin";
        EXPECT_FALSE(area.grown(kMargin).meets(button))
            << c.key << ": " << lines << " lines at " << describe(area) << " meet the button at " << describe(button);
    }
}

// The left and right inner edges of the border stripes of a menu slice picture, found on its
// middle row: the stripes are the gold columns nearest each side.
bool innerEdges(Engine& e, Sprite* slice, float& left, float& right) {
    Image* picture = e.spriteGetFrame(slice, 0);
    if (!picture || !e.imageLock(picture)) return false;
    const int w = e.imageGetWidth(picture);
    const int y = e.imageGetHeight(picture) / 2;
    auto gold = [&](int x) {
        return e.imageGetPixelA(picture, x, y) > 0.5f && e.imageGetPixelR(picture, x, y) > 0.8f &&
               e.imageGetPixelG(picture, x, y) > 0.65f && e.imageGetPixelB(picture, x, y) < 0.6f;
    };
    int l = -1;
    int r = w;
    for (int x = 0; x < w / 2; ++x)
        if (gold(x)) l = x;
    for (int x = w - 1; x >= w / 2; --x)
        if (gold(x)) r = x;
    e.imageUnlock(picture);
    left = static_cast<float>(l + 1);
    right = static_cast<float>(r);
    return l >= 0 && r < w;
}

// Each of the options' controls stands inside the options panel's border, with a margin, and a
// slider's knob stays on its control at either end.
void expectControlsInsideTheBorder(PlayRig& rig, const std::string& label) {
    Engine& e = rig.engine();
    MenuScreen& menu = rig.menu();
    Shape* panel = menu.optionsPanel();
    ASSERT_NE(panel, nullptr);
    // The panel's slices and the controls' group are the panel's children.
    Sprite* slice = nullptr;
    Shape* group = nullptr;
    Slider* sound = menu.slider("sound_volume");
    ASSERT_NE(sound, nullptr);
    Sprite* template_ = e.loadSprite(FixedString("menu_slice"));
    const int sliceWidth = e.imageGetWidth(e.spriteGetFrame(template_, 0));
    const int sliceHeight = e.imageGetHeight(e.spriteGetFrame(template_, 0));
    for (int i = 0; i < e.shapeGetChildCount(panel); ++i) {
        Shape* child = e.shapeGetChild(panel, i);
        for (int k = 0; k < e.shapeGetChildCount(child); ++k)
            if (e.shapeGetChild(child, k) == sound) group = child;
        // The panel shows eight slices; the two it keeps hidden are left where they were made.
        if (child->getType() == kTypeSprite && e.shapeGetVisible(child) != 0.0f && !slice) {
            Image* frame = e.spriteGetFrame(static_cast<Sprite*>(child), 0);
            if (frame && e.imageGetWidth(frame) == sliceWidth && e.imageGetHeight(frame) == sliceHeight)
                slice = static_cast<Sprite*>(child);
        }
    }
    ASSERT_NE(slice, nullptr);
    ASSERT_NE(group, nullptr);
    float left = 0.0f;
    float right = 0.0f;
    ASSERT_TRUE(innerEdges(e, slice, left, right));
    left += e.shapeGetPosX(slice);
    right += e.shapeGetPosX(slice);
    const float groupX = e.shapeGetPosX(group);
    struct Control {
        const char* name;
        Window* window;
    };
    const Control controls[] = {
        {"sound_volume", menu.slider("sound_volume")}, {"music_volume", menu.slider("music_volume")},
        {"graphics_quality", menu.slider("graphics_quality")}, {"fullscreen", menu.fullscreenBox()},
        {"resethelp", menu.button("resethelp")}, {"done", menu.button("done")},
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.window, nullptr) << c.name;
        const float x = groupX + e.shapeGetPosX(c.window);
        const float w = static_cast<float>(e.windowGetWidth(c.window));
        EXPECT_GE(x, left + kMargin) << label << " " << c.name << " starts at " << x << ", the border ends at " << left;
        EXPECT_LE(x + w, right - kMargin) << label << " " << c.name << " ends at " << x + w << ", the border starts at " << right;
    }
    // A slider's knob at either end of its track stays on the control.
    for (const char* name : {"sound_volume", "music_volume", "graphics_quality"}) {
        Slider* slider = menu.slider(name);
        for (float value : {0.0f, 1.0f}) {
            e.sliderSetValue(slider, value);
            slider->step();
            Sprite* knob = e.sliderGetSprite2(slider);
            const float knobLeft = e.shapeGetPosX(knob);
            const float knobRight = knobLeft + static_cast<float>(e.imageGetWidth(e.spriteGetFrame(knob, 0)));
            EXPECT_GE(knobLeft, 0.0f) << label << " " << name << " at " << value;
            EXPECT_LE(knobRight, static_cast<float>(e.windowGetWidth(slider))) << label << " " << name << " at " << value;
        }
    }
    e.releaseSprite(template_);
}

TEST_F(PanelLayout, TheOptionsControlsStandInsideThePanelsBorderWithAMargin) {
    PlayRig rig;
    expectControlsInsideTheBorder(rig, "640 x 480");
}

// The panel is centred on any display width; its controls go with it.
TEST_F(PanelLayout, OnALargerDisplayTheOptionsControlsStayInsideTheCentredPanel) {
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1024, 768}}) {
        writeDisplaySize(width, height);
        PlayRig rig;
        ASSERT_EQ(rig.engine().getDisplayWidth(), width);
        expectControlsInsideTheBorder(rig, std::to_string(width) + " x " + std::to_string(height));
    }
}

// A window larger than the game's 640 x 480 pictures: what no node of the screen covers shows the
// clear colour (black), not what the screen before left there. The menu's panel, centred on an
// 800 x 600 display, reaches below the pictures; the play screen after it does not.
TEST_F(PanelLayout, OnALargerDisplayNothingOfTheMenuStaysBehindThePlayScreen) {
    writeDisplaySize(800, 600);
    PlayRig rig(1234, true);
    Engine& e = rig.engine();
    ASSERT_EQ(e.getDisplayHeight(), 600);
    rig.menu().show();
    rig.runUntil([] { return false; }, 2 * kSecond);  // past its fade-in
    // The menu's bottom edge, below the 480 rows of the pictures.
    const uint32_t* frame = e.getFrameBuffer();
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] & 0xFFFFFFu; };
    int menuRows = 0;
    for (int y = 480; y < 600; ++y)
        if (at(400, y) != 0) ++menuRows;
    ASSERT_GT(menuRows, 0) << "the menu's panel no longer reaches below the pictures: this check finds nothing";
    rig.startFromMenu(MenuScreen::StartKind::NewGame);
    rig.runUntil([] { return false; }, 5);
    int left = 0;
    for (int y = 480; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (at(x, y) != 0) ++left;
    for (int y = 0; y < 480; ++y)
        for (int x = 640; x < 800; ++x)
            if (at(x, y) != 0) ++left;
    EXPECT_EQ(left, 0) << "pixels outside the play screen's pictures that are not the clear colour";
}

// Relative luminance of a colour of 0..1 channels, as contrast ratios define it.
float luminance(float r, float g, float b) {
    auto lin = [](float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// The banner's text against its bar, the bar at the height of its pulse laid over the lightest and
// the darkest board there could be: the text reads on any board.
TEST_F(PanelLayout, ABonusBannersTextStandsOutFromItsBarOverAnyBoard) {
    PlayRig rig;
    Engine& e = rig.engine();
    rig.startFromMenu(MenuScreen::StartKind::NewGame);
    GameScreen& play = rig.play();
    play.showBanner(FixedString("FEEDING FRENZY!"));
    // Halfway through the banner's two seconds the bar is at its fullest: a second of engine time,
    // however long the rig's frames are.
    const double shownAt = e.time();
    rig.runUntil([&] { return e.time() >= shownAt + 1.0; }, 2 * kSecond);
    Text* text = play.getChainText();
    Sprite* bar = play.getChainBar();
    const float textLight = luminance(e.shapeGetColorR(text), e.shapeGetColorG(text), e.shapeGetColorB(text));
    Image* picture = e.spriteGetFrame(bar, 0);
    ASSERT_TRUE(picture && e.imageLock(picture));
    const int mid = e.imageGetWidth(picture) / 2;
    float worst = 1000.0f;
    // The rows the text's line covers, in the bar's picture.
    const int top = static_cast<int>(e.shapeGetPosY(text) - e.shapeGetPosY(bar));
    const int cell = e.fontGetGlyphHeight(e.textGetFont(text), 'g');
    for (int y = std::max(top, 0); y < std::min(top + cell, e.imageGetHeight(picture)); ++y) {
        const float a = e.imageGetPixelA(picture, mid, y) * e.shapeGetColorA(bar);
        for (float board : {0.0f, 1.0f}) {
            auto over = [&](float c) { return c * a + board * (1.0f - a); };
            const float barLight = luminance(over(e.imageGetPixelR(picture, mid, y)), over(e.imageGetPixelG(picture, mid, y)),
                                             over(e.imageGetPixelB(picture, mid, y)));
            worst = std::min(worst, contrast(textLight, barLight));
        }
    }
    e.imageUnlock(picture);
    EXPECT_GE(worst, 4.5f) << "the banner's text against its bar over the lightest or darkest board";
}

// The scoreboard's texts at the longest a game makes them stay on the scoreboard's picture.
TEST_F(PanelLayout, TheScoreboardsTextsStayOnItsPanel) {
    PlayRig rig;
    Engine& e = rig.engine();
    ScoreboardScreen& board = rig.scoreboard();
    board.setTimeBonus(99999);
    board.setChainBonus(99999);
    board.setTotal(99999999);
    board.setLevelLabel(9999);
    Shape* group = board.panelGroup();
    Sprite* panel = nullptr;
    for (int i = 0; i < e.shapeGetChildCount(group); ++i)
        if (Shape* child = e.shapeGetChild(group, i); child->getType() == kTypeSprite) panel = static_cast<Sprite*>(child);
    ASSERT_NE(panel, nullptr);
    Image* picture = e.spriteGetFrame(panel, 0);
    ASSERT_TRUE(picture && e.imageLock(picture));
    // The panel holds the four texts and the time bonus's label, a picture of its own.
    int texts = 0;
    for (int i = 0; i < e.shapeGetChildCount(panel); ++i) {
        Shape* child = e.shapeGetChild(panel, i);
        if (child == board.timeBonusLabel()) continue;
        ++texts;
        ASSERT_EQ(child->getType(), kTypeText);
        Text* text = static_cast<Text*>(child);
        const std::string shown = e.textGetText(text).toNarrow();
        Font* font = e.textGetFont(text);
        const float w = static_cast<float>(e.fontGetTextWidth(font, e.textGetText(text)));
        const float x = e.shapeGetPosX(text);
        const float y = e.shapeGetPosY(text);
        const int justify = e.textGetJustify(text);
        const float left = justify == 2 ? x - w / 2.0f : (justify == 3 ? x - w : x);  // centre, right, left
        const Area area = Area{left, y, left + w, y + static_cast<float>(e.fontGetGlyphHeight(font, '0'))}.grown(kMargin);
        bool inside = true;
        for (float px : {area.left, area.right})
            for (float py : {area.top, area.bottom}) {
                const int ix = static_cast<int>(px);
                const int iy = static_cast<int>(py);
                inside = inside && ix >= 0 && iy >= 0 && ix < e.imageGetWidth(picture) && iy < e.imageGetHeight(picture) &&
                         e.imageGetPixelA(picture, ix, iy) >= 0.9f;
            }
        EXPECT_TRUE(inside) << "\"" << shown << "\" at " << describe(area) << " (justify " << justify << ")";
    }
    EXPECT_EQ(texts, 4);
    // The label lies on the panel, left of the time bonus's figure.
    Sprite* label = board.timeBonusLabel();
    ASSERT_NE(label, nullptr);
    const float lx = e.shapeGetPosX(label), ly = e.shapeGetPosY(label);
    const float lw = static_cast<float>(e.spriteGetWidth(label)), lh = static_cast<float>(e.spriteGetHeight(label));
    EXPECT_GE(lx, 0.0f);
    EXPECT_GE(ly, 0.0f);
    EXPECT_LE(ly + lh, static_cast<float>(e.imageGetHeight(picture)));
    const float figureLeft = e.shapeGetPosX(board.timeBonusText()) -
                             static_cast<float>(e.fontGetTextWidth(e.textGetFont(board.timeBonusText()),
                                                                   e.textGetText(board.timeBonusText())));
    EXPECT_LT(lx + lw, figureLeft) << "the label runs into the figure";
    e.imageUnlock(picture);
}

}  // namespace
