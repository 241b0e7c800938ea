// Headless pointer source: answers what tests placed.
#include "platform/headless/HeadlessPointer.h"

namespace platform {

// Always succeeds, reporting whatever a test last placed.
bool HeadlessPointerSource::windowUnderPointer(PointerOver* out) {
    *out = m_over;
    return true;
}

// Refuses a null window or one other than the placed window, and then changes nothing. On success
// it moves the placed client point, so the next windowUnderPointer reports the warp.
bool HeadlessPointerSource::warpPointer(HWND window, int x, int y) {
    if (!window || window != m_over.window) return false;
    m_lastWarp = POINT{x, y};
    m_over.client = m_lastWarp;
    ++m_warps;
    return true;
}

HeadlessPointerSource* headlessPointerSource() { return dynamic_cast<HeadlessPointerSource*>(currentPointerSource()); }

std::unique_ptr<PointerSource> createHeadlessPointerSource() { return std::make_unique<HeadlessPointerSource>(); }

}  // namespace platform
