// The seam between the portable window layer and a concrete backend (SDL or headless).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Win32.h"

namespace platform {

// One record per window; the backend keeps its own data behind `native`.
struct WindowState {
    WNDPROC proc = nullptr;
    std::string title;
    int width = 0;
    int height = 0;
    UINT classStyle = 0;
    int frameStyle = 2;
    bool visible = false;
    bool fullscreen = false;
    bool trackLeave = false;
    // Bumped whenever what the display shows of the window may be gone or no longer fit it.
    uint32_t changes = 0;
    // Outer position on the desktop; -1 while the system chooses it.
    int x = -1;
    int y = -1;
    void* native = nullptr;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // True when a real display shows what is presented (message boxes may then appear on screen).
    virtual bool hasDisplay() const = 0;

    virtual bool createWindow(HWND hwnd, WindowState& state) = 0;
    virtual void destroyWindow(HWND hwnd, WindowState& state) = 0;
    // Turns pending native events into messages with postMessage / notifyFocus.
    virtual void pumpEvents() = 0;
    virtual void showWindow(WindowState& state, bool show) = 0;
    virtual void setTitle(WindowState& state) = 0;
    virtual void resize(WindowState& state) = 0;
    virtual bool present(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes) = 0;
    // As present(), where the caller vouches that no pixel outside `area` changed since the last
    // present: a backend that sends what changed need look nowhere else.
    virtual bool presentArea(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes,
                             const RECT& area) {
        return present(state, pixels, width, height, pitchBytes);
    }
    // True while a frame the backend passed over (its display was not ready) is not yet shown: the
    // caller presents again though nothing changed.
    virtual bool presentOwed(WindowState& state) { return false; }
    // Frames a second that the portable layer paces presentation to, as a page flip waiting for
    // the vertical retrace would; 0 when present() itself waits for the display.
    virtual int paceRate() const { return 60; }
    // True where waitForInput() can wait on the display's own input (else the caller sleeps).
    virtual bool canWaitForInput() const { return false; }
    // Waits up to `ms` of real time for the player's input and returns as soon as some arrives
    // (it stays queued for the next pumpEvents()); answers whether any did.
    virtual bool waitForInput(uint32_t ms) { return false; }
    // The part of the display a window may take (without panels and docks), in pixels; false
    // when the backend has no display or cannot tell.
    virtual bool usableDisplaySize(int* width, int* height) const { return false; }
    // The whole display, panels included (what a full-screen window covers); false as above.
    virtual bool displaySize(int* width, int* height) const { return false; }
    virtual bool setFullscreen(WindowState& state, bool fullscreen) = 0;
    virtual void setSystemCursorVisible(bool visible) = 0;
    virtual bool mousePosition(WindowState& state, int* x, int* y) = 0;
    virtual void warpMouse(WindowState& state, int x, int y) = 0;
    virtual void raise(WindowState& state) = 0;
    // Down to the desktop's task list until the player brings the window back; backends without
    // a desktop ignore it.
    virtual void minimize(WindowState& state) {}
    // Whether the window stands minimised now; false where there is no desktop.
    virtual bool minimized(const WindowState& state) const { return false; }
    // A changed frame style or position; backends without a desktop ignore them.
    virtual void setFrame(WindowState& state) {}
    virtual void move(WindowState& state) {}
    // Answers the button pressed, or -1 when this backend shows no boxes.
    virtual int messageBox(const char* text, const char* caption, UINT type) = 0;
    // The system clipboard's text (UTF-8), for backends that reach one; the others leave the
    // clipboard to the in-memory store of platform/Clipboard.
    virtual bool hasClipboard() const { return false; }
    virtual bool setClipboardText(const char* utf8) { return false; }
    virtual bool getClipboardText(std::string* utf8) { return false; }
};

// Installs the running backend (null clears it). Without one, windows are created in memory only.
void setBackend(std::unique_ptr<Backend> backend);
Backend* currentBackend();

// Called by backends: the focus moved to hwnd (or away from every window of ours when null).
void notifyFocus(HWND hwnd);
// Called by backends when the mouse left a window that asked for a leave report.
void notifyMouseLeft(HWND hwnd);
// Called by backends when the display lost the window's picture (exposure) or its size changed.
void notifyWindowChanged(HWND hwnd);

}  // namespace platform
