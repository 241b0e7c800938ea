// The text box: a background sprite holding a text node whose text is word-wrapped to the box's
// width with its font.
#pragma once

#include <functional>

#include "engine/base/FixedString.h"
#include "engine/widgets/Window.h"

class Font;
class Text;

// Splits the text at single spaces and fills lines while the measured line stays below `width`;
// each line keeps the space after its last word and ends in a newline. A word too wide for an
// empty line stands alone on its own line.
FixedString wrapWords(const char16_t* text, uint32_t width, const std::function<int(const char16_t*)>& measure);

class Textbox : public Window {
public:
    explicit Textbox(SceneHost* host);
    ~Textbox() override;

    int getType() override { return kTypeTextbox; }
    void clear() override;
    // A background or font handed in goes when its owner releases it; the text then wraps
    // unmeasured until another font is set.
    void forgetLink(Resource* gone) override;
    void step() override;

    // Stores the text (unwrapped) and shows it wrapped.
    void setText(const FixedString& text);
    const FixedString& text() const { return text_; }
    void setTextColor(float r, float g, float b, float a);

    void setBackground(Sprite* s) { background_ = s; }
    Sprite* background() const { return background_; }
    void setFont(Font* f) { font_ = f; }
    Font* font() const { return font_; }
    Text* textNode() const { return textNode_; }

protected:
    void apply(const WidgetFile& file) override;
    WidgetKind fileKind() const override;

private:
    void wrap();
    void destroyMadeText();

    Sprite* background_ = nullptr;
    Font* font_ = nullptr;
    Text* textNode_ = nullptr;
    // The font and text node this box loaded itself; destroyed with it.
    Font* madeFont_ = nullptr;
    Text* madeText_ = nullptr;
    FixedString text_{u" "};
    float textX_ = 0.0f;
    float textY_ = 0.0f;
};
