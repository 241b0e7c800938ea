// Fitting a frame to a window, and window pixels back to frame pixels.
#include "platform/WindowFit.h"

#include <cmath>
#include <cstdint>

namespace platform {

WindowFit fitFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
    WindowFit fit;
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        fit.area = RECT{0, 0, frameWidth, frameHeight};
        return fit;
    }
    const float across = static_cast<float>(windowWidth) / static_cast<float>(frameWidth);
    const float down = static_cast<float>(windowHeight) / static_cast<float>(frameHeight);
    fit.scale = across < down ? across : down;
    // The long side fills the window exactly; the short one is rounded down and centred.
    const int width = across <= down ? windowWidth : static_cast<int>(std::floor(frameWidth * fit.scale));
    const int height = across <= down ? static_cast<int>(std::floor(frameHeight * fit.scale)) : windowHeight;
    const int left = (windowWidth - width) / 2;
    const int top = (windowHeight - height) / 2;
    fit.area = RECT{left, top, left + width, top + height};
    return fit;
}

void windowSizeWithin(int frameWidth, int frameHeight, int areaWidth, int areaHeight, int* width, int* height) {
    *width = frameWidth;
    *height = frameHeight;
    if (areaWidth <= 0 || areaHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return;
    if (frameWidth <= areaWidth && frameHeight <= areaHeight) return;
    // In integers, so that a side that fits exactly stays exact.
    const bool acrossSmaller = static_cast<int64_t>(areaWidth) * frameHeight <= static_cast<int64_t>(areaHeight) * frameWidth;
    if (acrossSmaller) {
        *width = areaWidth;
        *height = static_cast<int>(static_cast<int64_t>(frameHeight) * areaWidth / frameWidth);
    } else {
        *height = areaHeight;
        *width = static_cast<int>(static_cast<int64_t>(frameWidth) * areaHeight / frameHeight);
    }
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

POINT windowToFrame(const WindowFit& fit, int x, int y) {
    // A window pixel shows the frame where its middle falls. Floor, not truncation: a pixel on the
    // bar left of or above the frame stays outside it.
    return POINT{static_cast<LONG>(std::floor((static_cast<float>(x - fit.area.left) + 0.5f) / fit.scale)),
                 static_cast<LONG>(std::floor((static_cast<float>(y - fit.area.top) + 0.5f) / fit.scale))};
}

POINT frameToWindow(const WindowFit& fit, int x, int y) {
    return POINT{fit.area.left + static_cast<LONG>(std::floor((static_cast<float>(x) + 0.5f) * fit.scale)),
                 fit.area.top + static_cast<LONG>(std::floor((static_cast<float>(y) + 0.5f) * fit.scale))};
}

}  // namespace platform
