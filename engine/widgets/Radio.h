// The radio button: a button with a check mark whose checking unchecks the radios of its own
// sibling list (one-way: each radio unchecks only the radios it lists).
#pragma once

#include "engine/base/PtrArray.h"
#include "engine/widgets/Button.h"

class Radio : public Button {
public:
    explicit Radio(SceneHost* host);
    ~Radio() override;

    int getType() override { return kTypeRadio; }
    void clear() override;
    // The looks, the mark, and a sibling radio.
    void forgetLink(Resource* gone) override;
    void step() override;
    void leftPress(int x, int y) override;

    // Only a true value on an unchecked radio does anything: every listed sibling is unchecked
    // and reported deselected, then this radio is reported selected.
    void setChecked(bool value);
    bool checked() const { return checked_; }
    void addSibling(Radio* other);
    void setMark(Sprite* mark) { mark_ = mark; }
    Sprite* mark() const { return mark_; }

protected:
    void apply(const WidgetFile& file) override;
    WidgetKind fileKind() const override;

private:
    Sprite* mark_ = nullptr;
    bool checked_ = false;
    PtrArray siblings_{16};
};
