// The loading window's painting: grey panel, dark-blue bar, the text and per-cent with a shadow.
#include "engine/video/LoadWindow.h"

#include <cstdio>
#include <cstring>

#include "platform/TinyFont.h"
#include "platform/Window.h"

namespace {

// Text is centred on these points with its top at their y: first the shadow, then the text.
constexpr int kShadowX = 101;
constexpr int kShadowY = 14;
constexpr int kTextX = 100;
constexpr int kTextY = 13;

// Progress outside 0..1 (or NaN) must not turn into a bar outside the panel.
float held(float v, float lo, float hi) {
    // The negated test also catches NaN, so held(NaN, 0, 1) gives 0, while held(1.5, 0, 1) gives 1
    // and held(0.25, 0, 1) gives 0.25.
    if (!(v > lo)) return lo;
    return v < hi ? v : hi;
}

}  // namespace

void LoadWindow::create(HWND window, int displayWidth, int displayHeight) {
    window_ = window;
    // Clearing the background flag here makes the first present after binding take the game's
    // picture afresh.
    frameChanged();
    displayWidth_ = displayWidth;
    displayHeight_ = displayHeight;
    // For a 640 x 480 display the panel's top left lands at (220, 228).
    x_ = displayWidth / 2 - kWidth / 2;
    y_ = displayHeight / 2 - kHeight / 2;
    shown_ = false;
    text_ = FixedString();
    progress_ = 0.0f;
    drawPanel();
}

void LoadWindow::destroy() {
    window_ = nullptr;
    shown_ = false;
    frameChanged();
    screen_.clear();
    screen_.shrink_to_fit();
}

void LoadWindow::drawPanel() {
    for (uint32_t& p : panel_) p = kGrey;
    // The bar is truncated to whole pixels: a progress of 0.5 fills 100 of the 200 columns, and a
    // NaN progress fills none.
    const int bar = static_cast<int>(static_cast<float>(kWidth) * held(progress_, 0.0f, 1.0f));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < bar; ++x) panel_[y * kWidth + x] = kDarkBlue;

    FixedString text = text_;
    // The bound keeps the float-to-int conversion inside int's range; 0.456 truncates to 45.
    const int percent = static_cast<int>(held(progress_ * 100.0f, -1.0e9f, 1.0e9f));
    // The text is followed directly by the number, so "Loading " at 0.5 gives "Loading 50%";
    // snprintf cuts anything longer than caption_.
    std::snprintf(caption_, sizeof caption_, "%s%d%%", text.toNarrow(), percent);
    // A caption 60 pixels wide starts at x 70, centred on 100.
    const int half = platform::tinyfont::textWidth(caption_) / 2;
    platform::tinyfont::drawText(panel_, kWidth, kHeight, kShadowX - half, kShadowY, caption_, kShadow);
    platform::tinyfont::drawText(panel_, kWidth, kHeight, kTextX - half, kTextY, caption_, kTextColour);
}

void LoadWindow::paint(const uint32_t* frame, bool present) {
    // The panel is redrawn even when nothing is presented, so panel() and caption() stay current.
    drawPanel();
    if (!present || !shown_ || !window_ || displayWidth_ <= 0 || displayHeight_ <= 0) return;
    const size_t n = static_cast<size_t>(displayWidth_) * static_cast<size_t>(displayHeight_);
    // Later presents reuse screen_ and lay only the panel over it, until the flag is cleared or
    // the display size changes.
    if (!backgroundTaken_ || screen_.size() != n) {
        screen_.resize(n);
        if (frame)
            std::memcpy(screen_.data(), frame, n * 4);
        else
            std::memset(screen_.data(), 0, n * 4);
        backgroundTaken_ = true;
    }
    for (int y = 0; y < kHeight; ++y) {
        const int sy = y_ + y;
        if (sy < 0 || sy >= displayHeight_) continue;
        for (int x = 0; x < kWidth; ++x) {
            const int sx = x_ + x;
            // A panel reaching past the display is clipped pixel by pixel.
            if (sx < 0 || sx >= displayWidth_) continue;
            screen_[static_cast<size_t>(sy) * static_cast<size_t>(displayWidth_) + static_cast<size_t>(sx)] = panel_[y * kWidth + x];
        }
    }
    PresentFrame(window_, screen_.data(), displayWidth_, displayHeight_, displayWidth_ * 4);
}
