// A storefront menu session inside the game window: the library takes the window's messages and
// draws every frame into the engine's frame buffer until it says the session is over.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

// Opens the menu at the engine's display size and returns when it is over; the full-screen state
// given here is put back at the end.
void runMenuSession(uint16_t MenuType, bool restoreFullscreen);
void menuSessionLoop(HWND window);
LRESULT menuSessionWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void stopMenuSessionLoop();
