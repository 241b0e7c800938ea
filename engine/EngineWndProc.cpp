// The game window's message procedure: turns window messages into calls on the engine.
#include "engine/Engine.h"
#include "platform/Window.h"

LRESULT Engine::wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Engine* e = getEngine();
    if (!e) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
        e->listener_->onFocusGained();
        return 0;
    case WM_KILLFOCUS:
        e->listener_->onFocusLost();
        return 0;
    case WM_PAINT:
        e->present();
        return 0;
    case WM_CLOSE:
        e->stop();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
