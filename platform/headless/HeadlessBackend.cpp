// Headless backend: nothing reaches a screen; presented frames are copied for tests.
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/Backends.h"
#include "platform/Window.h"

namespace platform {

// Nothing to poll: there is no device queue to drain.
void HeadlessBackend::pumpEvents() {}

// Only records the handle so the backend knows its live windows; it always succeeds and leaves the
// state untouched.
bool HeadlessBackend::createWindow(HWND hwnd, WindowState& state) {
    windows_.push_back(hwnd);
    return true;
}

void HeadlessBackend::destroyWindow(HWND hwnd, WindowState& state) {
    // The erase-remove pair drops every entry equal to the handle, and leaves the list unchanged
    // when the handle was never added.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), hwnd), windows_.end());
}

bool HeadlessBackend::present(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // The kept frame is packed at width pixels per row whatever the caller's pitch, so a 640 by
    // 480 present holds 307200 pixels.
    lastFrame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows without padding between them go over in one copy: a whole frame is megabytes, and one
    // long copy lets the library stream it rather than start again at every row.
    if (static_cast<size_t>(pitchBytes) == rowBytes) {
        std::memcpy(lastFrame.data(), pixels, rowBytes * static_cast<size_t>(height));
    } else {
        // Padded rows are copied one by one, skipping the padding: at width 640 and pitch 2688,
        // each row copies 2560 bytes and skips 128.
        for (int y = 0; y < height; ++y)
            std::memcpy(&lastFrame[static_cast<size_t>(y) * static_cast<size_t>(width)],
                        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitchBytes),
                        rowBytes);
    }
    lastWidth = width;
    lastHeight = height;
    ++presents;
    // Runs after the pixels and counters are updated, so the callback sees this frame.
    if (afterPresent) afterPresent();
    return true;
}

bool HeadlessBackend::presentArea(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes,
                                  const RECT& area) {
    // After a size change, or on the first present while lastWidth is 0, the kept frame has the
    // wrong shape, so the whole frame is copied.
    if (width != lastWidth || height != lastHeight) return present(state, pixels, width, height, pitchBytes);
    // The area is clamped to the frame: at width 640, left -5 and right 700 copy columns 0 to 639.
    // An empty or outside area copies nothing but still counts as a present.
    const int x0 = std::max(0, area.left), y0 = std::max(0, area.top);
    const int x1 = std::min(width, area.right), y1 = std::min(height, area.bottom);
    for (int y = y0; y < y1 && x0 < x1; ++y)
        std::memcpy(&lastFrame[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0)],
                    reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitchBytes) +
                        static_cast<size_t>(x0) * 4,
                    static_cast<size_t>(x1 - x0) * 4);
    ++presents;
    ++areaPresents;
    lastArea = area;
    if (afterPresent) afterPresent();
    return true;
}

bool HeadlessBackend::mousePosition(WindowState& state, int* x, int* y) {
    *x = mouseX;
    *y = mouseY;
    return true;
}

void HeadlessBackend::warpMouse(WindowState& state, int x, int y) {
    mouseX = x;
    mouseY = y;
}

// The dynamic_cast yields null when the current backend is another kind.
HeadlessBackend* headlessBackend() { return dynamic_cast<HeadlessBackend*>(currentBackend()); }

std::unique_ptr<Backend> createHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform
