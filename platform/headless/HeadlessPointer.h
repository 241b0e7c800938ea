// The headless pointer source: the window under the mouse is whatever a test placed there.
#pragma once

#include "platform/Pointer.h"

namespace platform {

class HeadlessPointerSource : public PointerSource {
public:
    const char* name() const override { return "headless"; }
    bool windowUnderPointer(PointerOver* out) override;
    void setSystemCursorVisible(bool visible) override { m_cursorVisible = visible; }

    void place(const PointerOver& over) { m_over = over; }
    bool systemCursorVisible() const { return m_cursorVisible; }

private:
    PointerOver m_over;
    bool m_cursorVisible = true;
};

// The running headless source, or null when another one (or none) runs.
HeadlessPointerSource* headlessPointerSource();

}  // namespace platform
