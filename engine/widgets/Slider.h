// The slider: a track and a knob dragged along a travel in local x, with a value from 0 to 1.
#pragma once

#include <cstdint>

#include "engine/widgets/Window.h"

class Slider : public Window {
public:
    explicit Slider(SceneHost* host);

    int getType() override { return kTypeSlider; }
    void clear() override;
    // A track or knob handed in goes when its owner releases it.
    void forgetLink(Resource* gone) override;
    void step() override;
    void mouseMove(int x, int y) override;
    void leftPress(int x, int y) override;
    void leftRelease(int x, int y) override;

    // The value of a local x on the travel, clamped to 0..1. A travel of no length answers 0 at
    // or left of its point and 1 right of it.
    float valueAt(int localX) const;

    void setTrack(Sprite* s) { track_ = s; }
    void setKnob(Sprite* s) { knob_ = s; }
    Sprite* track() const { return track_; }
    Sprite* knob() const { return knob_; }
    bool dragging() const { return dragging_; }
    // A plain write: no clamp and no report, so the knob may sit beyond the travel.
    void setValue(float v) { value_ = v; }
    float value() const { return value_; }

protected:
    void apply(const WidgetFile& file) override;
    WidgetKind fileKind() const override;

private:
    Sprite* track_ = nullptr;
    Sprite* knob_ = nullptr;
    uint32_t knobWidth_ = 0;
    uint32_t knobHeight_ = 0;
    int32_t minX_ = 0;
    int32_t maxX_ = 0;
    int32_t knobY_ = 0;
    float value_ = 0.5f;
    bool dragging_ = false;
};
