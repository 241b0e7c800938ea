// Engine facade: window node and widget operations, forwarded to the widget.
#include "engine/Engine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Radio.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Textbox.h"

// Width and height are stored unsigned, so a negative value wraps to a large one. The getters cast
// back to int, and a null window reads as 0.
void Engine::windowSetWidth(Window* window, int width) {
    if (window) window->setWidth(static_cast<uint32_t>(width));
}

void Engine::windowSetHeight(Window* window, int height) {
    if (window) window->setHeight(static_cast<uint32_t>(height));
}

int Engine::windowGetWidth(Window* window) { return window ? static_cast<int>(window->width()) : 0; }

int Engine::windowGetHeight(Window* window) { return window ? static_cast<int>(window->height()) : 0; }

// Each widget call is skipped for a null widget; null getters give false, 0, null or an empty
// string.
void Engine::windowSetContent(Window* window, Shape* content) {
    if (window) window->setContent(content);
}

void Engine::windowSetEnable(Window* window, bool enable) {
    if (window) window->setEnabled(enable);
}

bool Engine::windowIsEnabled(Window* window) { return window && window->enabled(); }

// Numbered button sprites map to slot number minus one: Sprite1 is slot 0, Sprite2 slot 1 and
// Sprite3 slot 2.
void Engine::buttonSetSprite2(Button* button, Sprite* sprite) {
    if (button) button->setSprite(1, sprite);
}

void Engine::buttonSetSprite1(Button* button, Sprite* sprite) {
    if (button) button->setSprite(0, sprite);
}

void Engine::buttonSetSprite3(Button* button, Sprite* sprite) {
    if (button) button->setSprite(2, sprite);
}

// The script is handed to the button as given.
void Engine::buttonSetScript(Button* button, const FixedString& script) {
    if (button) button->setScript(script);
}

Sprite* Engine::buttonGetSprite2(Button* button) { return button ? button->sprite(1) : nullptr; }

Sprite* Engine::buttonGetSprite1(Button* button) { return button ? button->sprite(0) : nullptr; }

Sprite* Engine::buttonGetSprite3(Button* button) { return button ? button->sprite(2) : nullptr; }

FixedString Engine::buttonGetScript(Button* button) { return button ? button->script() : FixedString(); }

bool Engine::buttonIsPressed(Button* button) { return button && button->pressed(); }

// Despite its name, this sets the checkbox's mark sprite, not its checked state;
// checkboxSetChecked does that.
void Engine::checkboxSetValue(Checkbox* checkbox, Sprite* mark) {
    if (checkbox) checkbox->setMark(mark);
}

Sprite* Engine::checkboxGetValue(Checkbox* checkbox) { return checkbox ? checkbox->mark() : nullptr; }

void Engine::checkboxSetChecked(Checkbox* checkbox, bool checked) {
    if (checkbox) checkbox->setChecked(checked);
}

bool Engine::checkboxGetChecked(Checkbox* checkbox) { return checkbox && checkbox->checked(); }

// As with the checkbox, the value accessors set and read the mark sprite, while checked is a
// separate state.
void Engine::radioSetValue(Radio* radio, Sprite* mark) {
    if (radio) radio->setMark(mark);
}

Sprite* Engine::radioGetValue(Radio* radio) { return radio ? radio->mark() : nullptr; }

void Engine::radioSetChecked(Radio* radio, bool checked) {
    if (radio) radio->setChecked(checked);
}

bool Engine::radioGetChecked(Radio* radio) { return radio && radio->checked(); }

// The sibling pointer is forwarded without a null check; only the radio itself is checked.
void Engine::radioAddSibling(Radio* radio, Radio* sibling) {
    if (radio) radio->addSibling(sibling);
}

void Engine::radioRemoveSibling(Radio* radio, Radio* sibling) {}

int Engine::sliderReserved(Slider* slider) { return 0; }

// For a slider, Sprite1 is the track and Sprite2 the knob.
Sprite* Engine::sliderGetSprite1(Slider* slider) { return slider ? slider->track() : nullptr; }

Sprite* Engine::sliderGetSprite2(Slider* slider) { return slider ? slider->knob() : nullptr; }

void Engine::sliderSetSprite1(Slider* slider, Sprite* sprite) {
    if (slider) slider->setTrack(sprite);
}

void Engine::sliderSetSprite2(Slider* slider, Sprite* sprite) {
    if (slider) slider->setKnob(sprite);
}

bool Engine::sliderIsDragging(Slider* slider) { return slider && slider->dragging(); }

// The value goes to the slider unchanged, with no range held here.
void Engine::sliderSetValue(Slider* slider, float value) {
    if (slider) slider->setValue(value);
}

float Engine::sliderGetValue(Slider* slider) { return slider ? slider->value() : 0.0f; }

// For a textbox, Sprite2 is its font and Sprite1 its background sprite.
void Engine::textboxSetSprite2(Textbox* textbox, Font* font) {
    if (textbox) textbox->setFont(font);
}

void Engine::textboxSetSprite1(Textbox* textbox, Sprite* sprite) {
    if (textbox) textbox->setBackground(sprite);
}

Font* Engine::textboxGetSprite2(Textbox* textbox) { return textbox ? textbox->font() : nullptr; }

Sprite* Engine::textboxGetSprite1(Textbox* textbox) { return textbox ? textbox->background() : nullptr; }

// The textbox takes the FixedString itself, unlike a text node, which is given the wide form.
void Engine::textboxSetText(Textbox* textbox, const FixedString& value) {
    if (textbox) textbox->setText(value);
}

FixedString Engine::textboxGetText(Textbox* textbox) { return textbox ? textbox->text() : FixedString(); }

// The four channels are passed in r, g, b, a order with no clamping, unlike clearScreen.
void Engine::textboxSetTextColor(Textbox* textbox, float r, float g, float b, float a) {
    if (textbox) textbox->setTextColor(r, g, b, a);
}
