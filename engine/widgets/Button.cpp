// Button: looks that follow the mouse, press and release reports, and the script run on a click.
#include "engine/widgets/Button.h"

#include "engine/scene/NodeRegistry.h"
#include "engine/scene/SceneHost.h"
#include "engine/listener/ScreenListener.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/WidgetFile.h"

Button::Button(SceneHost* host) : Window(host) {}

void Button::clear() {
    for (Sprite*& s : looks_) dropSprite(s);
    releaseMade();
    pressed_ = false;
    enabled_ = true;
}

void Button::forgetLink(Resource* gone) {
    Window::forgetLink(gone);
    for (Sprite*& s : looks_)
        if (s == gone) s = nullptr;
}

WidgetKind Button::fileKind() const { return WidgetKind::Button; }

void Button::applyLooks(const WidgetFile& file, Sprite** mark) {
    applyPlacement(file);
    const size_t count = file.sprites.size();
    // The first three names fill the normal, pressed and hover looks. A fourth name becomes the
    // mark only when a place for it is passed, so a plain button ignores it.
    for (size_t i = 0; i < count && i < 3; ++i) looks_[i] = makeSprite(file.sprites[i].c_str());
    if (mark && count > 3) *mark = makeSprite(file.sprites[3].c_str());
    // A look whose name was missing, or whose sprite was not made, stays null and is skipped.
    for (Sprite* s : looks_)
        if (s) addChild(s);
    if (mark && *mark) addChild(*mark);
    width_ = static_cast<uint32_t>(file.width);
    height_ = static_cast<uint32_t>(file.height);
}

void Button::apply(const WidgetFile& file) {
    applyLooks(file, nullptr);
    step();
}

void Button::stepLooks() {
    const int blend = lookBlend();
    for (int32_t i = 0; i < childCount(); ++i) {
        child(i)->blend_ = blend;
        child(i)->depth_ = depth_;
    }
    int shown = 0;
    // The look is normal (0) unless the button is enabled, input is on and the mouse is inside it;
    // then it is pressed (1) while held, otherwise hover (2).
    if (enabled_ && host_ && host_->inputEnabled() && contains(host_->mouseX(), host_->mouseY()))
        shown = pressed_ ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        if (looks_[i]) looks_[i]->visible_ = i == shown ? 1.0f : 0.0f;
}

void Button::step() { stepLooks(); }

void Button::leftPress(int x, int y) {
    if (!enabled_ || !host_ || !host_->inputEnabled() || !contains(x, y)) return;
    pressed_ = true;
    if (ScreenListener* l = listener()) l->onButtonDown(this);
}

void Button::leftRelease(int x, int y) {
    if (!enabled_ || !host_ || !host_->inputEnabled()) return;
    if (pressed_ && contains(x, y)) {
        // The host is copied before the report, because the listener may release this button and
        // its members must not be read afterwards.
        SceneHost* host = host_;
        if (ScreenListener* l = listener()) l->onButtonUp(this);
        // A screen may release its buttons when one is clicked: touch nothing of a released one.
        if (!host->allNodes().contains(this)) return;
        pressed_ = false;
        if (!script_.empty()) {
            // The script is copied first, so that running it reads nothing from this button.
            const FixedString script = script_;
            host->executeScript(script);
        }
        return;
    }
    // A release outside the button, or without a press, only clears the pressed state and reports
    // nothing.
    pressed_ = false;
}
