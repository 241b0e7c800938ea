// The high-score table: building, showing, the blinking name entry, inserting and saving scores.
#include "game/screens/HighScoreScreen.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "game/app/GameShared.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MenuSong.h"
#include "engine/widgets/Button.h"

namespace {

// The values are screen pixels. Row i sits at kFirstRowY + kRowStep * i, so the fifth row is at
// 142 + 4 * 38 = 294.
constexpr float kNameX = 93.0f;
constexpr float kValueX = 549.0f;
constexpr float kFirstRowY = 142.0f;
constexpr float kRowStep = 38.0f;
constexpr float kTextDepth = -70.0f;
constexpr int kMaxNamePixels = 290;
constexpr int kJustifyLeft = 1;
constexpr int kJustifyCentre = 2;
constexpr int kJustifyRight = 3;
constexpr int kBlendNormal = 1;

// Rows count from zero here but the settings keys count from one: key("highScoreValue", 0) gives
// "highScoreValue1".
FixedString key(const char* stem, int row) {
    FixedString k;
    k.format("%s%d", stem, row + 1);
    return k;
}

FixedString plainNumber(int value) {
    FixedString s;
    s.format("%d", value);
    return s;
}

}  // namespace

// The value is widened before negating, so the most negative int still has a positive magnitude.
// For 1234567 the seven digits take a comma before index 1 and index 4, which gives "1,234,567".
// The value -1500 gives "-1,500".
std::string withThousands(int value) {
    const long long v = value;
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[static_cast<size_t>(i)]);
    }
    return v < 0 ? "-" + out : out;
}

bool isNameCharacter(int code) {
    // Line feeds, tabs and '=' would let a name write extra keys into the settings file.
    if (code < 32 || code == 127 || code == '=') return false;
    // This rejects the C1 control range, which follows DEL.
    if (code >= 0x80 && code < 0xA0) return false;
    if (code >= 0xD800 && code < 0xE000) return false;  // a lone surrogate half is no character
    // Codes above 0xFFFD are refused, so onChar's cast of an accepted code to char16_t never drops
    // bits.
    return code <= 0xFFFD;
}

// The font is loaded before the records are read, because heldName measures names with it. The
// stored rows are sorted after reading, since the settings may hold them in any order. The root
// stays hidden until show plays the fade-in.
void HighScoreScreen::build() {
    engine_.sceneRestoreRoot();
    root_ = engine_.createShape();
    engine_.nodeSetName(root_, FixedString("highscore_root"));
    engine_.shapeSetVisible(root_, 1.0f);
    engine_.sceneSetRoot(root_);

    font_ = engine_.loadFont(FixedString("cooper_glow"));
    fadeIn_ = engine_.loadAnim(FixedString("fadein"));
    fadeOut_ = engine_.loadAnim(FixedString("fadeout"));

    // Each text is created while root_ is the scene root. It is placed at the given point, in
    // front at kTextDepth, and drawn in opaque white.
    auto makeText = [&](float x, float y, int justify, const char* initial) {
        Text* t = engine_.createText();
        engine_.textSetFont(t, font_);
        engine_.textSetText(t, FixedString(initial));
        engine_.shapeSetPosX(t, x);
        engine_.shapeSetPosY(t, y);
        engine_.shapeSetVisible(t, 1.0f);
        engine_.shapeSetDepth(t, kTextDepth);
        engine_.textSetJustify(t, justify);
        engine_.shapeSetBlendFunc(t, kBlendNormal);
        engine_.shapeSetColor(t, 1.0f, 1.0f, 1.0f, 1.0f);
        return t;
    };
    for (int i = 0; i < kRows; ++i) {
        const float y = kFirstRowY + kRowStep * static_cast<float>(i);
        nameTexts_[i] = makeText(kNameX, y, kJustifyLeft, "XXX");
        valueTexts_[i] = makeText(kValueX, y, kJustifyRight, "0");
    }
    engine_.shapeSetVisible(root_, 1.0f);
    if (shared_.background()) engine_.shapeSetVisible(shared_.background(), 1.0f);
    engine_.sceneSetRoot(root_);
    title_ = makeText(320.0f, 90.0f, kJustifyCentre, "Pelmo Masters");

    continueButton_ = engine_.loadButton(FixedString("highscore_continue"));
    // The button is centred on x = 320, the x of the centred title. Integer halving means a width
    // of 101 puts it at 320 - 50 = 270.
    const int width = engine_.windowGetWidth(reinterpret_cast<Window*>(continueButton_));
    engine_.shapeSetPosX(continueButton_, 320.0f - static_cast<float>(width / 2));
    engine_.shapeSetPosY(continueButton_, 410.0f);
    engine_.shapeSetDepth(continueButton_, -90.0f);
    engine_.shapeSetVisible(continueButton_, 1.0f);
    engine_.shapeSetVisible(root_, 0.0f);

    for (int i = 0; i < kRows; ++i) {
        records_[i].value = engine_.getVarInt(key("highScoreValue", i));
        records_[i].name = heldName(engine_.getVarString(key("highScoreName", i)));
    }
    sortRecords();
    buttonUp_ = engine_.loadSound(FixedString("button_up"));
    buttonDown_ = engine_.loadSound(FixedString("button_down"));
}

// Characters that fail isNameCharacter are skipped, and the rest are copied until the length or
// the width limit is reached. The width is measured before each character is added, so the last
// one taken may carry the name past kMaxNamePixels. The terminator is rewritten after every
// character so the measurement covers only what has been kept so far.
FixedString HighScoreScreen::heldName(const FixedString& read) {
    FixedString held;
    char16_t* out = held.wideBuffer();
    int n = 0;
    for (const char16_t* c = read.wide(); *c; ++c) {
        if (!isNameCharacter(*c)) continue;
        // The entry's own rule: a character is taken while the name is short and narrow enough.
        if (n >= kMaxNameLength || engine_.fontGetTextWidth(font_, held) >= kMaxNamePixels) break;
        out[n++] = *c;
        out[n] = 0;
    }
    return held;
}

// The sort is stable, so equal scores keep their saved order, highest first.
void HighScoreScreen::sortRecords() {
    std::stable_sort(records_.begin(), records_.end(),
                     [](const HighScoreRecord& a, const HighScoreRecord& b) { return a.value > b.value; });
}

void HighScoreScreen::show() {
    if (shared_.background()) engine_.shapeSetVisible(shared_.background(), 1.0f);
    // Registering as the listener routes ticks, typed characters, buttons and animation ends to
    // this screen.
    engine_.setListener(this);
    engine_.sceneSetRoot(root_);
    engine_.nodePlayAnim(root_, fadeIn_);
    for (int i = 0; i < kRows; ++i) {
        engine_.textSetText(valueTexts_[i], FixedString(withThousands(records_[i].value).c_str()));
        engine_.textSetText(nameTexts_[i], records_[i].name);
    }
}

// The cursor flips at most once every half second, whenever the clock passes nextBlinkTime_. It is
// appended to a copy of the name, so the stored name never holds it.
void HighScoreScreen::onTick() {
    const char* title = "Pelmo Masters";
    if (enteringName_ && entryRow_ >= 0) {
        FixedString shown = records_[entryRow_].name;
        const double now = engine_.time();
        if (now > nextBlinkTime_) {
            nextBlinkTime_ = now + 0.5;
            cursorShown_ = !cursorShown_;
        }
        const int n = shown.length();
        // The cursor and its terminator are added only while both fit within the buffer size taken
        // from sizeof(FixedString).
        if (n + 1 < static_cast<int>(sizeof(FixedString) / sizeof(char16_t))) {
            shown.wideBuffer()[n] = cursorShown_ ? u'_' : u' ';
            shown.wideBuffer()[n + 1] = 0;
        }
        engine_.textSetText(nameTexts_[entryRow_], shown);
        title = "Enter your Initials";
    } else {
        for (int i = 0; i < kRows; ++i) engine_.textSetText(nameTexts_[i], records_[i].name);
    }
    engine_.textSetText(title_, FixedString(title));
    for (int i = 0; i < kRows; ++i) engine_.textSetText(valueTexts_[i], plainNumber(records_[i].value));
}

// Code 8 (backspace) drops the last character, and 13 (enter) or 27 (escape) ends the entry. Any
// other accepted character is written at the end with a new terminator, within the same length and
// width limits that heldName applies.
void HighScoreScreen::onChar(int code) {
    if (!enteringName_ || entryRow_ < 0) return;
    FixedString& name = records_[entryRow_].name;
    if (code == 8) {
        if (!name.empty()) name.chop(1);
    } else if (code == 13 || code == 27) {
        finishEntry();
        return;
    } else if (isNameCharacter(code) && name.length() < kMaxNameLength &&
               engine_.fontGetTextWidth(font_, name) < kMaxNamePixels) {
        const int n = name.length();
        name.wideBuffer()[n] = static_cast<char16_t>(code);
        name.wideBuffer()[n + 1] = 0;
    }
    engine_.textSetText(nameTexts_[entryRow_], name);
}

// Setting entryRow_ to -1 makes onTick show the stored names again and makes onChar ignore keys.
void HighScoreScreen::finishEntry() {
    if (entryRow_ >= 0) records_[entryRow_].name.removeChar('_');
    enteringName_ = false;
    entryRow_ = -1;
    cursorShown_ = false;
}

void HighScoreScreen::onButtonDown(Button*) { engine_.soundPlay(buttonDown_); }

void HighScoreScreen::onButtonUp(Button* button) {
    engine_.soundPlay(buttonUp_);
    if (button != continueButton_) return;
    // During name entry the first press of continue only ends the entry; a second press starts the
    // fade-out.
    if (enteringName_) {
        finishEntry();
        return;
    }
    engine_.disableInput();
    engine_.nodePlayAnim(root_, fadeOut_);
}

void HighScoreScreen::onAnimFinished(Resource* node, Anim* anim, int param) {
    // Only animations of the root with param 0 count. The fade-out hands over to the menu, and any
    // other finished animation, such as the fade-in, turns input back on.
    if (param != 0 || node != root_) return;
    if (anim == fadeOut_) {
        engine_.shapeSetVisible(root_, 0.0f);
        if (shared_.menu()) shared_.menu()->show();
    } else {
        engine_.enableInput();
    }
}

// The six candidates are sorted and the lowest is dropped, so "***" marks the row of the new
// score. For a table of 500, 400, 300, 200, 100, a score of 250 takes row index 3 and 100 falls
// off. If "***" does not survive, name entry does not start.
void HighScoreScreen::insertScore(int score) {
    std::array<HighScoreRecord, kRows + 1> work{};
    for (int i = 0; i < kRows; ++i) work[i] = records_[i];
    work[kRows].name = FixedString("***");
    work[kRows].value = score;
    // Stable: a new score equal to the fifth stays below it and does not enter the table.
    std::stable_sort(work.begin(), work.end(),
                     [](const HighScoreRecord& a, const HighScoreRecord& b) { return a.value > b.value; });
    for (int i = 0; i < kRows; ++i) records_[i] = work[i];
    for (int i = 0; i < kRows; ++i) {
        if (records_[i].name.equalsNarrow("***")) {
            records_[i].name = FixedString("");
            enteringName_ = true;
            entryRow_ = i;
            cursorShown_ = true;
            nextBlinkTime_ = engine_.time();
            return;
        }
    }
}

// The keys are the ones build reads back, so a saved table reloads row for row.
void HighScoreScreen::save() {
    for (int i = 0; i < kRows; ++i) engine_.setVarInt(key("highScoreValue", i), records_[i].value);
    for (int i = 0; i < kRows; ++i) engine_.setVarString(key("highScoreName", i), records_[i].name);
}

void HighScoreScreen::onMusicFinished(Music* music) { loopMenuSong(shared_, music); }
