// A storefront menu session inside the game window: the library takes the window's messages and
// draws every frame into the host's frame buffer until it says the session is over.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

// What a session needs of the game window. The engine hands one in, so the binding never reaches
// the engine itself; the frame buffer and size are asked for every frame because a display mode
// switch replaces them, and the change count tells when a frame must be drawn whole.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual HWND window() = 0;
    // 32-bit pixels, width() to a row.
    virtual uint32_t* frameBuffer() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    // Changes whenever what the display shows may be gone or replaced: a mode switch (even one
    // that hands back a buffer at the same address), a resize, a focus change, an exposure.
    virtual uint32_t displayChanges() = 0;
    virtual void present() = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    // Shows the game's cursor and the system cursor over the library's menu.
    virtual void showCursor() = 0;
};

// Opens the menu at the host's size and returns when it is over; the full-screen state given here
// is put back at the end.
void runMenuSession(MenuHost& host, uint16_t MenuType, bool restoreFullscreen);
void menuSessionLoop(MenuHost& host);
LRESULT menuSessionWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void stopMenuSessionLoop();
