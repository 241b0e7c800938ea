// Where a frame is drawn in a window of another size: scaled by the smaller of the two ratios,
// centred, with bars on the other axis, as the SDL renderer's logical size draws it.
#pragma once

#include "platform/Win32.h"

namespace platform {

struct WindowFit {
    float scale = 1.0f;  // window pixels per frame pixel
    RECT area{};         // the window pixels the frame covers
};

// The size of a window that shows a frame whole within an area of the display: the frame's own
// where it fits, else scaled down by the smaller of the two ratios, keeping its aspect (the
// presentation scales the frame into it). An area without size holds nothing back.
void windowSizeWithin(int frameWidth, int frameHeight, int areaWidth, int areaHeight, int* width, int* height);

// A window or frame without area fits one to one.
WindowFit fitFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

// The frame pixel under a window pixel; a pixel on a bar answers a point outside the frame.
POINT windowToFrame(const WindowFit& fit, int x, int y);
// The window pixel that shows the middle of a frame pixel.
POINT frameToWindow(const WindowFit& fit, int x, int y);

}  // namespace platform
