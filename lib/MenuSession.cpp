// The catalogue session loop: the game's own loop is suspended while the library owns the window.
#include "lib/MenuSession.h"

#include "api/OmbriskApi.h"
#include "lib/om_apifunctions.h"
#include "platform/Clock.h"
#include "platform/process/StopSignals.h"
#include "platform/process/TraceMarks.h"
#include "platform/Window.h"

namespace {

bool g_focusLost = false;
bool g_focusBack = false;
// The session stands full screen; a focus loss sets it aside until the window is in front again.
bool g_sessionFullscreen = false;
bool g_fullscreenSetAside = false;
bool g_loopRunning = false;

// The library places its cursor from the window's messages; a mouse resting over the window (the
// click that opened the session) would send none until it moved, and the cursor would stand at the
// last session's place meanwhile.
void announceMousePosition(HWND window) {
    POINT mouse{};
    RECT client{};
    if (!GetMousePos(window, &mouse) || !GetClientRect(window, &client)) return;
    if (mouse.x < client.left || mouse.x >= client.right || mouse.y < client.top || mouse.y >= client.bottom) return;
    // Handed over directly: a queued one could outlive a session that ends on an older message.
    OM_HandleWindowsMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(mouse.x, mouse.y));
}

// Whether the visit ends at this pass: a stop signal, or the library's session over.
bool visitOver(unsigned signalsBefore, bool stopWaiting) {
    return stopWaiting || platform::stopSignalCount() != signalsBefore || OM_IsTheMenuSessionComplete() ||
           !g_loopRunning;
}

}  // namespace

void runMenuSession(MenuHost& host, uint16_t MenuType, bool restoreFullscreen) {
    g_focusLost = false;
    g_focusBack = false;
    g_sessionFullscreen = restoreFullscreen;
    g_fullscreenSetAside = false;
    int width = host.width();
    int height = host.height();
    host.showCursor();
    OM_EnterMenuSession(MenuType, width, height);
    platform::traceMark("session-entered");
    announceMousePosition(host.window());
    menuSessionLoop(host);
    // Also after a focus loss switched full-screen off, the mode of before the session comes back;
    // not on a window still set aside by a stop signal, which the game's end leaves as it is.
    if (!g_fullscreenSetAside) host.setFullscreen(restoreFullscreen);
}

void menuSessionLoop(MenuHost& host) {
    HWND window = host.window();
    WNDPROC saved = GetWindowProc(window);
    SetWindowProc(window, menuSessionWndProc);
    g_loopRunning = true;
    // A stop signal ends the game, not only the visit. The pump turns it into a close message
    // that the library takes as the player's close (which returns to the game), so the loop
    // watches the signals themselves.
    const unsigned signalsBefore = platform::stopSignalCount();
    const bool stopWaiting = platform::stopRequested();
    bool stopSignalled = false;
    bool drawnOnce = false;
    uint32_t drawnChanges = 0;
    int drawnWidth = 0;
    int drawnHeight = 0;
    bool swappedBefore = false;
    for (;;) {
        // One message of this window per pass; messages without a window (the quit message among
        // them) stay in the queue, as the engine's own pump leaves them too.
        MSG msg;
        if (window && PeekMessage(&msg, window, true)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (g_focusLost) {
            // A full-screen window left behind would hide the desktop the player went to: it hands
            // the display back and waits minimised, and takes it again once brought to the front.
            // Not once the visit is over (a library that cannot start ends it at once, after a box
            // that took the focus): the mode goes back at the end, and a window set aside then
            // would first have to be in front again.
            // A window the player minimised is down already and hides nothing: leaving full screen
            // would bring it back up (a window manager shows a window whose mode changes), the
            // focus with it, and the return would take full screen and go down again, over and over.
            if (g_sessionFullscreen && !g_fullscreenSetAside && !IsIconic(window) &&
                !visitOver(signalsBefore, stopWaiting)) {
                host.setFullscreen(false);
                MinimizeWindow(window);
                g_fullscreenSetAside = true;
            }
            g_focusLost = false;
        }
        if (g_focusBack) {
            if (g_fullscreenSetAside) host.setFullscreen(true);
            g_fullscreenSetAside = false;
            g_focusBack = false;
        }
        // The host's frame buffer holds 32-bit pixels in every display mode, display width to a
        // row, so the menu is always drawn as 32-bit whatever depth the display has. Only the
        // first frame is drawn whole; later ones copy what changed, since nothing but the library
        // writes into the buffer during a session. A mode switch, resize, focus change or
        // exposure may leave the buffer or the display without the menu, so the host's change
        // count (never the buffer's address, which a new buffer may share) asks for a whole one.
        uint32_t* buffer = host.frameBuffer();
        const int width = host.width();
        const int height = host.height();
        const uint32_t changes = host.displayChanges();
        // A staged update is installed over the next draws, a step each: the library that then
        // draws is a fresh one, whose first frame is drawn whole. While the update is only made
        // ready, the library in its session still alone writes the buffer, and the swap's steps
        // leave it as it stands, so those frames copy what changed as any other.
        const bool swapping = ombinding::isSwapping();
        const bool whole = !drawnOnce || changes != drawnChanges || width != drawnWidth || height != drawnHeight ||
                           swapping || swappedBefore || !ombinding::isBound();
        swappedBefore = swapping;
        OM_DrawNextFrameIntoBuffer(buffer, width * 4, OM_BUFFER_MODE_32BIT,
                                   whole ? OM_DRAW_TYPE_FULL : OM_DRAW_TYPE_MINIMAL);
        // The library counts on its callers to ask what changed (the engine finds the changed rows
        // itself when it presents, so the count is not needed beyond that).
        const int32_t rects = OM_GetNumberOfRectsToUpdate();
        drawnOnce = true;
        drawnChanges = changes;
        drawnWidth = width;
        drawnHeight = height;
        if (rects > 0 || whole) platform::traceMark("drawn", rects);
        host.present();
        if (rects > 0 || whole) platform::traceMark("presented", rects);
        // Every pass, changed or not: the gaps between them are how long the window went unanswered.
        platform::traceMark("session-pass");
        Sleep(1);
        if (stopWaiting || platform::stopSignalCount() != signalsBefore) {
            stopSignalled = true;
            // The library ends its session as it does when the window closes.
            if (!OM_IsTheMenuSessionComplete()) OM_HandleWindowsMessage(window, WM_CLOSE, 0, 0);
            break;
        }
        if (OM_IsTheMenuSessionComplete() || !g_loopRunning) break;
    }
    // A visit over while its full screen is set aside (the window minimised, the player elsewhere)
    // waits for the window to be in front again before the mode goes back: full screen cannot be
    // set on a window that is not shown (the display server's answer would be waited for without
    // end). Stop signals end the wait as they end the visit.
    bool closed = false;
    while (g_fullscreenSetAside && !stopSignalled && !closed) {
        MSG msg;
        while (window && !closed && PeekMessage(&msg, window, true)) {
            if (msg.message == WM_CLOSE) {
                closed = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (g_focusBack) {
            host.setFullscreen(true);
            g_fullscreenSetAside = false;
            g_focusBack = false;
            break;
        }
        Sleep(10);
        if (platform::stopSignalCount() != signalsBefore) stopSignalled = true;
    }
    stopMenuSessionLoop();
    SetWindowProc(window, saved);
    // The game's own procedure gets the close that ends the run: from the pump when the request
    // still waits, else from here.
    if ((stopSignalled || closed) && window && !platform::stopRequested()) PostMessage(window, WM_CLOSE, 0, 0);
}

LRESULT menuSessionWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OM_HandleWindowsMessage(window, message, wParam, lParam)) return 1;
    switch (message) {
    case WM_KILLFOCUS:
        g_focusLost = true;
        g_focusBack = false;
        return 0;
    case WM_SETFOCUS:
        g_focusBack = true;
        return 0;
    case WM_CLOSE:
        // A quit message without a window: neither pump takes it, so the game does not quit; the
        // library has already ended its session on this message.
        PostMessage(nullptr, WM_QUIT, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        // The game's own window procedure receives nothing during a session.
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void stopMenuSessionLoop() { g_loopRunning = false; }
