// The button: three looks (normal, pressed, hover), a script run when it is clicked, and the
// pressed state between a press and a release inside it.
#pragma once

#include "engine/base/FixedString.h"
#include "engine/widgets/Window.h"

struct WidgetFile;

class Button : public Window {
public:
    explicit Button(SceneHost* host);

    int getType() override { return kTypeButton; }
    void clear() override;
    // A look handed in with setSprite goes when its owner releases it.
    void forgetLink(Resource* gone) override;
    void step() override;
    void leftPress(int x, int y) override;
    void leftRelease(int x, int y) override;

    void setSprite(int index, Sprite* sprite) { looks_[index] = sprite; }
    Sprite* sprite(int index) const { return looks_[index]; }
    void setScript(const FixedString& script) { script_ = script; }
    const FixedString& script() const { return script_; }
    bool pressed() const { return pressed_; }

protected:
    // The button then runs its step once; a radio or check box does not.
    void apply(const WidgetFile& file) override;
    WidgetKind fileKind() const override;
    // Placement, the looks (and the mark when the file names one) and the size.
    void applyLooks(const WidgetFile& file, Sprite** mark);
    // Children share the button's depth and its blend (13 while disabled); the look follows the
    // mouse.
    void stepLooks();

    // normal, pressed, hover
    Sprite* looks_[3] = {};
    FixedString script_;
    bool pressed_ = false;
};
