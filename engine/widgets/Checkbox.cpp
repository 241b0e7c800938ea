// Check box: toggled by a press, its mark shown just above the box while checked.
#include "engine/widgets/Checkbox.h"

#include "engine/listener/ScreenListener.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/WidgetFile.h"

Checkbox::Checkbox(SceneHost* host) : Button(host) {}

void Checkbox::clear() {
    Button::clear();
    mark_ = nullptr;
    checked_ = false;
}

void Checkbox::forgetLink(Resource* gone) {
    Button::forgetLink(gone);
    if (mark_ == gone) mark_ = nullptr;
}

WidgetKind Checkbox::fileKind() const { return WidgetKind::Checkbox; }

// The fourth sprite name becomes the mark, and no step is run here.
void Checkbox::apply(const WidgetFile& file) { applyLooks(file, &mark_); }

void Checkbox::step() {
    stepLooks();
    if (!mark_) return;
    // The mark sits one depth unit in front of the box.
    mark_->depth_ = depth_ - 1.0f;
    mark_->visible_ = checked_ ? 1.0f : 0.0f;
}

void Checkbox::leftPress(int x, int y) {
    // Unlike a button, the box ignores the host's input switch, leaves pressed_ unset and toggles
    // on the press.
    if (!enabled_ || !contains(x, y)) return;
    checked_ = !checked_;
    ScreenListener* l = listener();
    if (!l) return;
    // The report comes after the toggle, so the listener reads the new state.
    if (checked_)
        l->onCheckboxChecked(this);
    else
        l->onCheckboxUnchecked(this);
}
