// The loading window: a small panel with a text and a progress bar, drawn over the centre of the
// game's own window while resources load (there is no separate desktop window for it).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/FixedString.h"
#include "platform/Win32.h"

class LoadWindow {
public:
    static constexpr int kWidth = 200;   // client pixels
    static constexpr int kHeight = 24;
    static constexpr uint32_t kGrey = 0xFF808080u;       // the panel's background
    static constexpr uint32_t kDarkBlue = 0xFF00007Fu;   // the progress bar
    static constexpr uint32_t kShadow = 0xFF000000u;     // text shadow, one pixel down and right
    static constexpr uint32_t kTextColour = 0xFFCDCDCDu;

    // Binds the panel to the game window, centred in a display of the given size; not yet shown.
    void create(HWND window, int displayWidth, int displayHeight);
    void destroy();

    // Showing the panel takes the picture behind it afresh at its next present.
    void setShown(bool shown) {
        shown_ = shown;
        if (shown) frameChanged();
    }
    // The game's frame was drawn, or handed over anew: the next present takes it again.
    void frameChanged() { backgroundTaken_ = false; }
    // Whether the game window was visible before the panel needed it shown.
    bool windowWasVisible = false;
    bool isShown() const { return shown_; }
    void setText(const FixedString& text) { text_ = text; }
    void setProgress(float progress) { progress_ = progress; }
    float progress() const { return progress_; }

    // Redraws the panel and, while shown and asked to, presents it over `frame` (the game's
    // picture, or null for black) without changing the frame itself. The picture behind the panel
    // is taken at the first present after the panel is shown or the frame changed, as a panel
    // window over the game's window would cover it: the steps of loading draw only the panel, and
    // their presents copy the panel alone.
    void paint(const uint32_t* frame, bool present = true);

    // The panel as last painted (kWidth x kHeight pixels) and its line of text.
    const uint32_t* panel() const { return panel_; }
    const char* caption() const { return caption_; }
    int panelX() const { return x_; }
    int panelY() const { return y_; }

private:
    void drawPanel();

    HWND window_ = nullptr;
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool shown_ = false;
    FixedString text_;
    float progress_ = 0.0f;
    uint32_t panel_[kWidth * kHeight] = {};
    char caption_[FixedString::kUnits + 16] = {};
    std::vector<uint32_t> screen_;
    // Whether screen_ holds the game's picture as it stands.
    bool backgroundTaken_ = false;
};
