// Radio button: checking, sibling groups and the mark shown over the normal look.
#include "engine/widgets/Radio.h"

#include "engine/listener/ScreenListener.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/WidgetFile.h"

Radio::Radio(SceneHost* host) : Button(host) {}

Radio::~Radio() {
    siblings_.clear();
    script_ = FixedString();
}

void Radio::clear() {
    Button::clear();
    mark_ = nullptr;
    checked_ = false;
}

void Radio::forgetLink(Resource* gone) {
    Button::forgetLink(gone);
    if (mark_ == gone) mark_ = nullptr;
    // No radio keeps a released one in its group.
    siblings_.remove(gone);
}

WidgetKind Radio::fileKind() const { return WidgetKind::Radio; }

void Radio::apply(const WidgetFile& file) { applyLooks(file, &mark_); }

void Radio::step() {
    stepLooks();
    if (!mark_) return;
    if (checked_) {
        mark_->visible_ = 1.0f;
        // stepLooks has just set the normal look to the button's depth, so the mark goes one unit
        // in front of it; without a normal look the mark keeps its old depth.
        if (looks_[0]) mark_->depth_ = looks_[0]->depth_ - 1.0f;
    } else {
        mark_->visible_ = 0.0f;
    }
}

void Radio::leftPress(int x, int y) {
    if (!enabled_ || !contains(x, y)) return;
    // With pressed_ set, the inherited leftRelease reports a release inside the radio and runs its
    // script.
    pressed_ = true;
    setChecked(true);
}

void Radio::setChecked(bool value) {
    // A radio cannot be unchecked through this method, and checking one that is already checked
    // sends no reports.
    if (!value || checked_) return;
    checked_ = true;
    ScreenListener* l = listener();
    for (int32_t i = 0; i < siblings_.count(); ++i) {
        Radio* other = siblings_.get<Radio>(i);
        if (other == this) continue;
        // Siblings are cleared directly rather than through setChecked. That avoids nested
        // reports, but each one is reported deselected even if it was already unchecked.
        other->checked_ = false;
        if (l) l->onRadioDeselected(other);
    }
    if (l) l->onRadioSelected(this);
}

void Radio::addSibling(Radio* other) {
    // Null and duplicate entries are ignored. Only this radio's list grows, not the other's.
    if (other && !siblings_.contains(other)) siblings_.append(other);
}
