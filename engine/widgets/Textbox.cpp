// Text box: word wrap of its text, and its background and text node placed each step.
#include "engine/widgets/Textbox.h"

#include <string>

#include "engine/scene/SceneHost.h"
#include "engine/scene/ResourceOps.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Font.h"
#include "engine/text/TextNode.h"
#include "engine/widgets/WidgetFile.h"

// The text is narrowed into a fixed buffer and each byte is widened back to one UTF-16 unit per
// word, so the measured line holds exactly what goes out. Example with a measure of 10 per unit
// and a width of 30: "ab cd" puts "ab " on the first line, then "ab cd" measures 50, so "ab \n"
// goes out and "cd " starts the next line. The result is "ab \ncd ".
FixedString wrapWords(const char16_t* text, uint32_t width, const std::function<int(const char16_t*)>& measure) {
    char narrow[FixedString::kUnits];
    narrowInto(narrow, sizeof narrow, text ? text : u"");
    std::u16string output;
    std::u16string line;
    const std::string all(narrow);
    size_t start = 0;
    // Using <= rather than < lets the last word, which ends at the string's end rather than at a
    // space, still be read. After it, start passes the size and the loop stops.
    while (start <= all.size()) {
        size_t end = all.find(' ', start);
        if (end == std::string::npos) end = all.size();
        const std::string word = all.substr(start, end - start);
        start = end + 1;
        // Leading, trailing and doubled spaces give empty words that are skipped, so a run of
        // spaces becomes a single space in the output.
        if (word.empty()) continue;
        std::u16string wide(word.begin(), word.end());
        for (;;) {
            const size_t before = line.size();
            line += wide;
            const int64_t measured = measure(line.c_str());
            // On an empty line the word stays whatever its width: retrying it would never end.
            if (measured < int64_t{width} || before == 0) {
                line += u' ';
                break;
            }
            // Only the word just tried is cut off. The finished line keeps its trailing space
            // before its newline, and the loop retries the word on an empty line.
            line.resize(before);
            line += u'\n';
            output += line;
            line.clear();
        }
    }
    // The last line gets no newline and keeps its trailing space.
    output += line;
    // Cut to kMaxChars units so the FixedString can hold it; a cut may fall inside a word.
    if (output.size() > static_cast<size_t>(FixedString::kMaxChars)) output.resize(FixedString::kMaxChars);
    return FixedString(output.c_str());
}

Textbox::Textbox(SceneHost* host) : Window(host) {}

// Runs before ~Window, which then deletes the sprites this box made, the background included.
Textbox::~Textbox() { destroyMadeText(); }

// The text node is detached and deleted before the font it was given. Both are taken out of the
// parent and draw list, or passed to forgetLinks, before deletion so no pointer to freed memory
// stays behind.
void Textbox::destroyMadeText() {
    if (madeText_) {
        if (madeText_->parent_) madeText_->parent_->removeChild(madeText_);
        if (host_) host_->drawList().remove(madeText_);
        madeText_->clear();
        delete madeText_;
        madeText_ = nullptr;
    }
    if (madeFont_) {
        if (host_) forgetLinks(*host_, madeFont_);
        madeFont_->clear();
        delete madeFont_;
        madeFont_ = nullptr;
    }
}

// The background is detached first, while the pointer is still valid. releaseMade then deletes it
// if this box made it. font_ and textNode_ are nulled because they may point at the made objects
// just deleted.
void Textbox::clear() {
    dropSprite(background_);
    destroyMadeText();
    releaseMade();
    font_ = nullptr;
    textNode_ = nullptr;
    enabled_ = false;
}

void Textbox::forgetLink(Resource* gone) {
    Window::forgetLink(gone);
    if (background_ == gone) background_ = nullptr;
    if (font_ == gone) font_ = nullptr;
}

WidgetKind Textbox::fileKind() const { return WidgetKind::Textbox; }

// The text node hangs under the background, not under the box. Without a background sprite name it
// is attached to nothing.
void Textbox::apply(const WidgetFile& file) {
    applyPlacement(file);
    if (!file.sprites.empty()) background_ = makeSprite(file.sprites[0].c_str());
    if (!file.font.empty()) {
        madeFont_ = new Font(host_);
        madeFont_->load(file.font.c_str());
        font_ = madeFont_;
        madeText_ = new Text(host_);
        madeText_->setFont(font_);
        madeText_->setText(text_.wide());
        textNode_ = madeText_;
    }
    if (background_) {
        if (textNode_) background_->addChild(textNode_);
        addChild(background_);
    }
    width_ = static_cast<uint32_t>(file.width);
    height_ = static_cast<uint32_t>(file.height);
    textX_ = file.textX;
    textY_ = file.textY;
    // Wraps the stored text with the font just loaded, so the node shows it at once.
    wrap();
}

void Textbox::setText(const FixedString& text) {
    text_ = text;
    wrap();
}

// Without a text node nothing is shown, but text_ keeps the new text for a later wrap. Without a
// font every line measures 0, so with a width above 0 every word fits on one line.
void Textbox::wrap() {
    if (!textNode_) return;
    const Font* font = font_;
    const FixedString wrapped =
        wrapWords(text_.wide(), width_, [font](const char16_t* line) { return font ? font->textWidth(line) : 0; });
    textNode_->setText(wrapped.wide());
    textNode_->posX_ = textX_;
    textNode_->posY_ = textY_;
}

void Textbox::setTextColor(float r, float g, float b, float a) {
    if (textNode_) textNode_->setColor(r, g, b, a);
}

// The loop reaches only the box's direct children. The text node sits under the background, so its
// blend, position and depth are set here, one below the box's depth, so it never ties with the
// background.
void Textbox::step() {
    const int blend = lookBlend();
    for (int32_t i = 0; i < childCount(); ++i) {
        child(i)->blend_ = blend;
        child(i)->visible_ = visible_;
        child(i)->depth_ = depth_;
    }
    if (!textNode_) return;
    textNode_->blend_ = 1;
    textNode_->justify_ = 1;
    textNode_->posX_ = textX_;
    textNode_->posY_ = textY_;
    textNode_->depth_ = depth_ - 1.0f;
}
