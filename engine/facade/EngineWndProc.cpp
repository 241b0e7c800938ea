// The game window's message procedure: turns window messages into calls on the engine, the
// listener first for mouse and keys, the console and editable texts first for characters.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "platform/Window.h"

namespace {

constexpr int kGraveAccent = 96;
constexpr int kTilde = 126;

InputRoutes& routes(Engine& e) { return e.state().inputRoutes_ ? *e.state().inputRoutes_ : *engineInputRoutes(); }

void handleMouse(Engine& e, MouseKind kind, LPARAM lParam, bool doubleClick = false) {
    const bool open = e.state().inputEnabled_ && e.state().running_;
    ClickGate& clicks = e.state().clicks_;
    // A click acts only on the screen it was pressed on, once that screen was seen taking input.
    if (kind == MouseKind::LeftPress && !clicks.takePress(open, doubleClick, e.state().framesShown_)) return;
    if (!open) return;
    if (kind == MouseKind::LeftRelease && !clicks.takeRelease()) {
        e.state().input_.leftDown = false;
        return;
    }
    // Client pixels, each half taken unsigned.
    const int x = LOWORD(static_cast<uintptr_t>(lParam));
    const int y = HIWORD(static_cast<uintptr_t>(lParam));
    ScreenListener* l = e.state().listener_;
    switch (kind) {
    case MouseKind::Move: l->onMouseMove(x, y); break;
    case MouseKind::LeftPress:
        e.state().input_.leftDown = true;
        l->onLeftButtonDown(x, y);
        break;
    case MouseKind::LeftRelease:
        e.state().input_.leftDown = false;
        l->onLeftButtonUp(x, y);
        break;
    case MouseKind::RightPress:
        e.state().input_.rightDown = true;
        l->onRightButtonDown(x, y);
        break;
    case MouseKind::RightRelease:
        e.state().input_.rightDown = false;
        l->onRightButtonUp(x, y);
        break;
    }
    routes(e).widgetsMouse(e, kind, x, y);
}

void handleKey(Engine& e, bool down, int key) {
    if (!e.state().inputEnabled_) return;
    if (down) {
        e.state().listener_->onKeyDown(key);
        routes(e).widgetsKeyDown(e, key);
    } else {
        e.state().listener_->onKeyUp(key);
        routes(e).widgetsKeyUp(e, key);
    }
}

void handleChar(Engine& e, int code) {
    InputRoutes& r = routes(e);
    if (e.state().consoleEnabled_) {
        if (code == kGraveAccent || code == kTilde) {
            r.consoleToggle(e);
            return;
        }
        if (r.consoleIsOpen(e)) {
            r.consoleChar(e, code);
            return;
        }
    }
    if (!e.state().inputEnabled_) return;
    r.textNodesChar(e, code);
    r.widgetsChar(e, code);
    e.state().listener_->onChar(code);
}

}  // namespace

LRESULT Engine::wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Engine* e = getEngine();
    if (!e) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS: e->state().listener_->onFocusGained(); return 0;
    case WM_KILLFOCUS: e->state().listener_->onFocusLost(); return 0;
    case WM_PAINT:
        // Presenting repaints the whole client area, which leaves nothing to validate.
        e->present();
        return 0;
    case WM_CLOSE:
        // The window stays; the loop ends and shutdown destroys it.
        e->stop();
        return 0;
    case WM_KEYDOWN:
        // Auto-repeated presses folded into one message are dropped whole.
        if (LOWORD(static_cast<uintptr_t>(lParam)) == 1) handleKey(*e, true, static_cast<int>(wParam));
        return 0;
    case WM_KEYUP: handleKey(*e, false, static_cast<int>(wParam)); return 0;
    case WM_CHAR: handleChar(*e, static_cast<int>(wParam)); return 0;
    case WM_MOUSEMOVE: handleMouse(*e, MouseKind::Move, lParam); return 0;
    case WM_LBUTTONDOWN: handleMouse(*e, MouseKind::LeftPress, lParam); return 0;
    // The window asks for double clicks only to tell a second click from a first one.
    case WM_LBUTTONDBLCLK: handleMouse(*e, MouseKind::LeftPress, lParam, true); return 0;
    case WM_LBUTTONUP: handleMouse(*e, MouseKind::LeftRelease, lParam); return 0;
    case WM_RBUTTONDOWN: handleMouse(*e, MouseKind::RightPress, lParam); return 0;
    case WM_RBUTTONUP: handleMouse(*e, MouseKind::RightRelease, lParam); return 0;
    case WM_MOUSELEAVE:
        if (e->state().inputEnabled_ && e->state().running_) {
            e->state().input_.leftDown = false;
            e->state().input_.rightDown = false;
            e->state().listener_->onMouseLeave();
        }
        return 0;
    case MM_MCINOTIFY:
        if (wParam == MCI_NOTIFY_SUCCESSFUL) e->finishSong(e->musicGetCurrent());
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
