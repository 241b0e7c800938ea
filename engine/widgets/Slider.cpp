// Slider: the value under the mouse while dragging, and the knob placed on the travel each step.
#include "engine/widgets/Slider.h"

#include "engine/listener/ScreenListener.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/WidgetFile.h"

Slider::Slider(SceneHost* host) : Window(host) { blend_ = 1; }

void Slider::clear() {
    dropSprite(track_);
    dropSprite(knob_);
    releaseMade();
    enabled_ = true;
    dragging_ = false;
}

void Slider::forgetLink(Resource* gone) {
    Window::forgetLink(gone);
    if (track_ == gone) track_ = nullptr;
    if (knob_ == gone) knob_ = nullptr;
}

WidgetKind Slider::fileKind() const { return WidgetKind::Slider; }

void Slider::apply(const WidgetFile& file) {
    applyPlacement(file);
    // The first sprite name is the track and the second is the knob.
    if (file.sprites.size() > 0) track_ = makeSprite(file.sprites[0].c_str());
    if (file.sprites.size() > 1) knob_ = makeSprite(file.sprites[1].c_str());
    if (track_) addChild(track_);
    if (knob_) addChild(knob_);
    width_ = static_cast<uint32_t>(file.width);
    height_ = static_cast<uint32_t>(file.height);
    knobWidth_ = static_cast<uint32_t>(file.knobWidth);
    knobHeight_ = static_cast<uint32_t>(file.knobHeight);
    minX_ = file.minX;
    maxX_ = file.maxX;
    knobY_ = file.knobY;
}

float Slider::valueAt(int localX) const {
    // Equal ends would divide by zero (a NaN value that no clamp removes).
    if (maxX_ == minX_) return localX > minX_ ? 1.0f : 0.0f;
    // Ends from a file may be far apart: the differences are taken in 64 bits.
    const float v = static_cast<float>(int64_t{localX} - minX_) / static_cast<float>(int64_t{maxX_} - minX_);
    // The clamp keeps a drag past either end at 0 or 1.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void Slider::leftPress(int x, int y) {
    if (!enabled_ || !contains(x, y)) return;
    dragging_ = true;
    // The value jumps to the press point at once, before the pressed and changed reports.
    value_ = valueAt(localX(x));
    if (ScreenListener* l = listener()) {
        l->onSliderPressed(this);
        l->onSliderChanged(this);
    }
}

void Slider::mouseMove(int x, int y) {
    // Moves check neither enabled_ nor the bounds, so a drag keeps following the mouse outside the
    // slider, with valueAt clamping it.
    if (!dragging_) return;
    value_ = valueAt(localX(x));
    if (ScreenListener* l = listener()) l->onSliderChanged(this);
}

void Slider::leftRelease(int x, int y) {
    if (!enabled_) return;
    // Cleared first: the report may release the slider.
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (wasDragging)
        if (ScreenListener* l = listener()) l->onSliderReleased(this);
}

void Slider::step() {
    const int blend = lookBlend();
    if (knob_) {
        const float travel = static_cast<float>(int64_t{maxX_} - minX_);
        // The knob is centred on its travel point: ends 10 and 110, value 0.5 and width 20 give
        // 100 x 0.5 + 10 - 10 = 50. The halving is integer division, so a width of 21 also
        // subtracts 10.
        knob_->posX_ = travel * value_ + static_cast<float>(minX_) - static_cast<float>(knobWidth_ / 2);
        // The knob is centred vertically on knobY_ in the same way.
        knob_->posY_ = static_cast<float>(knobY_) - static_cast<float>(knobHeight_ / 2);
        knob_->blend_ = blend;
        // The knob is drawn one depth unit in front of the track, which takes the slider's own
        // depth.
        knob_->depth_ = depth_ - 1.0f;
        knob_->visible_ = 1.0f;
    }
    if (track_) {
        track_->blend_ = blend;
        track_->depth_ = depth_;
        track_->visible_ = 1.0f;
    }
}
