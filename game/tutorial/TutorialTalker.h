// The tutorial map's text in a box centred on the screen, faded in and out, closed by its button.
#pragma once

#include "engine/base/FixedString.h"

class Anim;
class Button;
class Engine;
class Shape;
class Textbox;

class TutorialTalker {
public:
    explicit TutorialTalker(Engine& engine) : engine_(engine) {}
    TutorialTalker(const TutorialTalker&) = delete;
    TutorialTalker& operator=(const TutorialTalker&) = delete;

    void load();
    // Puts the text in the box and centres the panel on the display.
    void setText(const FixedString& text);
    // Fades in unless already shown (a shown panel does not restart its fade).
    void show();
    void hide();
    bool isShown() const { return shown_; }

    Shape* getRoot() const { return root_; }
    Button* getDoneButton() const { return doneButton_; }
    Textbox* getBox() const { return box_; }
    const FixedString& getText() const { return text_; }

private:
    Engine& engine_;
    FixedString text_;
    Shape* root_ = nullptr;
    Textbox* box_ = nullptr;
    Button* doneButton_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    bool shown_ = false;
};
