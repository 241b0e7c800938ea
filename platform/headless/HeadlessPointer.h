// The headless pointer source: the window under the mouse is whatever a test placed there.
#pragma once

#include "platform/Pointer.h"

namespace platform {

class HeadlessPointerSource : public PointerSource {
public:
    const char* name() const override { return "headless"; }
    bool windowUnderPointer(PointerOver* out) override;
    void setSystemCursorVisible(bool visible) override { m_cursorVisible = visible; }
    bool warpPointer(HWND window, int x, int y) override;

    void place(const PointerOver& over) { m_over = over; }
    bool systemCursorVisible() const { return m_cursorVisible; }
    // Where the last warp put the mouse, in the placed window's client coordinates.
    POINT lastWarp() const { return m_lastWarp; }
    int warpCount() const { return m_warps; }

private:
    PointerOver m_over;
    bool m_cursorVisible = true;
    POINT m_lastWarp{};
    int m_warps = 0;
};

// The running headless source, or null when another one (or none) runs.
HeadlessPointerSource* headlessPointerSource();

}  // namespace platform
