// The numbered tips a talking glorper on a podium gives, each shown at most once per player
// (the used flags are saved settings).
#pragma once

#include <array>

#include "engine/base/FixedString.h"

class Anim;
class Button;
class Engine;
class Shape;
class Sprite;
class Textbox;

class TipPanel {
public:
    static constexpr int kTipCount = 22;

    explicit TipPanel(Engine& engine) : engine_(engine) {}
    TipPanel(const TipPanel&) = delete;
    TipPanel& operator=(const TipPanel&) = delete;

    void load();
    // False when a tip is up, when tip n was ever shown, or when there is no tip n.
    bool showTip(int n);
    bool isActive() const { return active_; }
    // Closes the tip that is up; nothing when none is.
    void hide();
    // 1 shows the male talker, 0 the female one.
    void setTalkerFrame(int frame);
    // Writes the used flags back to their saved settings.
    void saveUsed();
    // Every tip may show again (the options panel's reset of help).
    void clearUsed();
    bool isUsed(int n) const { return n >= 0 && n < kTipCount && used_[static_cast<size_t>(n)]; }

    Shape* getRoot() const { return root_; }
    Button* getDoneButton() const { return doneButton_; }
    Textbox* getBox() const { return box_; }
    Sprite* getTalker() const { return talker_; }
    const FixedString& getMessage(int n) const { return messages_[static_cast<size_t>(n)]; }

private:
    Engine& engine_;
    Shape* root_ = nullptr;
    Textbox* box_ = nullptr;
    Sprite* talker_ = nullptr;
    Sprite* podium_ = nullptr;
    Button* doneButton_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    bool active_ = false;
    std::array<FixedString, kTipCount> messages_;
    std::array<bool, kTipCount> used_{};
};
