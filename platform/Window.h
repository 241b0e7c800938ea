// Windows and their message queue: the game's window, its swappable window procedure, and the
// Peek/Translate/Dispatch pump, fed from whichever backend is running.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

namespace platform {

struct WindowDesc {
    const char* title = "";
    int clientWidth = 640;
    int clientHeight = 480;
    UINT classStyle = 0;  // CS_DBLCLKS asks for double-click messages
    // 0: borderless popup; 1: popup with a thin border; anything else: caption and system menu.
    int frameStyle = 2;
    WNDPROC proc = nullptr;
};

}  // namespace platform

// Creates a window that is not yet visible. Answers null when the backend cannot make one.
HWND CreateGameWindow(const platform::WindowDesc& desc);
void DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Swaps the window procedure and answers the previous one, so a caller can restore it.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);

// Pumps the backend, then takes the oldest message for hwnd (any window when null).
bool PeekMessage(MSG* out, HWND hwnd, bool remove);
// Makes WM_CHAR for the control keys (backspace, tab, return, escape); typed text
// arrives as WM_CHAR from the backend itself.
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// A WM_MOUSEMOVE posted right behind a waiting move of the same window replaces it (the newest
// position stands for both), as the system merges pending mouse moves.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The one post that a thread other than the main thread may make; the message joins the queue at
// the main thread's next peek (dropped if its window is gone by then).
void PostMessageFromThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Drops every queued message (tests, and windows being destroyed).
void FlushMessages(HWND hwnd);

HWND GetFocus();
HWND SetFocus(HWND hwnd);
bool ShowWindow(HWND hwnd, bool show);
// Minimises the window to the desktop's task list; it comes back, focused, at the player's choice.
bool MinimizeWindow(HWND hwnd);
// Whether the window stands minimised now (by the game or by the player through the desktop).
bool IsIconic(HWND hwnd);
bool IsWindowVisible(HWND hwnd);
void SetWindowText(HWND hwnd, const char* text);
const char* GetWindowText(HWND hwnd);
bool GetClientRect(HWND hwnd, RECT* rect);
bool SetClientSize(HWND hwnd, int width, int height);

// The system cursor's display counter: visible while it is 0 or more. Answers the new count.
int ShowCursor(bool show);
// The counter as it stands, unchanged.
int CursorDisplayCount();
// Mouse position in client coordinates of hwnd (the window's own frame of reference).
bool GetMousePos(HWND hwnd, POINT* client);
bool SetMousePos(HWND hwnd, int x, int y);
// Asks for one WM_MOUSELEAVE when the mouse next leaves hwnd (renewed by each call).
void TrackMouseLeave(HWND hwnd);

// Shows a 32-bit BGRA picture in the window's client area, scaled to it, then waits out the rest
// of the display frame. `holdSeconds`: the caller knows nothing changes for that long, and the
// wait goes on to the first display frame at or after it (the player's input ends it, as in
// WaitForFrame; a picture the display passed over is never held).
bool PresentFrame(HWND hwnd, const uint32_t* pixels, int width, int height, int pitchBytes, double holdSeconds = 0.0);
// As PresentFrame, where the caller vouches that no pixel outside `area` changed since the picture
// it last presented: only that part is looked at.
bool PresentFrameArea(HWND hwnd, const uint32_t* pixels, int width, int height, int pitchBytes, const RECT& area,
                      double holdSeconds = 0.0);
// For a pass with nothing new to show: waits out the rest of the frame period as a present would,
// so an unchanged scene costs one short pass a display frame. `frames` above 1 waits that many
// frame periods, but the player's input (where the display has any to wait on) ends the wait at
// once: a scene that has stood still wakes the loop less often without answering input later.
// `atLeastSeconds` waits to the first frame at or after that much time, where that is later.
void WaitForFrame(HWND hwnd, int frames = 1, double atLeastSeconds = 0.0);
// True while a frame presented to the window was passed over and not yet shown (see Backend).
bool PresentOwed(HWND hwnd);
bool SetWindowFullscreen(HWND hwnd, bool fullscreen);
// Frame style as in WindowDesc::frameStyle, and the outer position on the desktop.
bool SetWindowFrame(HWND hwnd, int frameStyle);
int GetWindowFrame(HWND hwnd);
bool MoveWindow(HWND hwnd, int x, int y);
bool GetWindowPosition(HWND hwnd, POINT* position);
bool IsWindowFullscreen(HWND hwnd);
// Grows with every full-screen switch, resize, show, focus change and exposure of the window, so a
// caller that draws only what changed knows when the next picture must be drawn whole. It tells
// changes apart by value only; it may wrap.
uint32_t GetWindowChangeCount(HWND hwnd);

namespace platform {
// The largest client area a window can show whole on the display; false without a display.
bool UsableDisplaySize(int* width, int* height);
}  // namespace platform
