// The check box: a button with a check mark that a press toggles; it never reports a click and
// never runs its script.
#pragma once

#include "engine/widgets/Button.h"

class Checkbox : public Button {
public:
    explicit Checkbox(SceneHost* host);

    int getType() override { return kTypeCheckbox; }
    void clear() override;
    // The looks and the mark.
    void forgetLink(Resource* gone) override;
    void step() override;
    void leftPress(int x, int y) override;

    void setChecked(bool value) { checked_ = value; }
    bool checked() const { return checked_; }
    void setMark(Sprite* mark) { mark_ = mark; }
    Sprite* mark() const { return mark_; }

protected:
    void apply(const WidgetFile& file) override;
    WidgetKind fileKind() const override;

private:
    Sprite* mark_ = nullptr;
    bool checked_ = false;
};
