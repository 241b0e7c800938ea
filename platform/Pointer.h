// The mouse as the whole process sees it: the window under it and the mouse in that window's client
// coordinates. Each module (the game, and the storefront library it loads) links its own window
// registry, so a handle made by another module is unknown to this module's GetMousePos; the display
// system is one per process and answers for every window, whichever registry made it.
#pragma once

#include <memory>

#include "platform/Win32.h"

namespace platform {

struct PointerOver {
    // The handle of the window under the mouse, as the registry that made it knows it; null when
    // the mouse is over no window of this process.
    HWND window = nullptr;
    // The mouse in that window's client coordinates, and its client rectangle.
    POINT client{};
    RECT clientRect{};
};

class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual const char* name() const = 0;
    // False when there is no display system to ask (none started in the process).
    virtual bool windowUnderPointer(PointerOver* out) = 0;
    // Over every window of the process.
    virtual void setSystemCursorVisible(bool visible) = 0;
    // Moves the mouse to a point in the client coordinates of the window carrying the handle, when
    // the mouse is over that window; false otherwise (a window the mouse has left is not the
    // user's to pull the mouse back into).
    virtual bool warpPointer(HWND window, int x, int y) = 0;
};

struct PointerSourceEntry {
    const char* name;
    std::unique_ptr<PointerSource> (*create)();
};

// Installs the running source (null clears it).
void setPointerSource(std::unique_ptr<PointerSource> source);
PointerSource* currentPointerSource();

// Starts the named source; null takes the running window backend's name, else PELMO_BACKEND from
// the environment, else "sdl". False when no entry has the name.
bool startPointerSource(const char* name);
void stopPointerSource();

std::unique_ptr<PointerSource> createSdlPointerSource();
std::unique_ptr<PointerSource> createHeadlessPointerSource();

}  // namespace platform

// The window under the cursor's screen position and the position in its client coordinates (what
// the system's cursor position, window-from-point, screen-to-client and client rectangle answer
// together). False when no source runs or it cannot tell.
bool GetWindowUnderCursor(platform::PointerOver* over);
