// SDL2 backend: one SDL window per game window, events turned into window messages, frames
// presented by SdlPresent (a streaming texture scaled to the window, or the window surface).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Backends.h"
#include "platform/ShaderCache.h"
#include "platform/Window.h"
#include "platform/WindowFit.h"
#include "platform/process/TraceMarks.h"
#include "platform/sdl/SdlDesktop.h"
#include "platform/sdl/SdlIdentity.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlPresent.h"
#include "platform/sdl/SdlWindowData.h"

namespace platform {
namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // null while the window surface shows the frames
    SdlPresentation presentation;
    HWND hwnd = nullptr;
    UINT classStyle = 0;
    // The client area's size, which the presented frame has; also the window data "pelmo.frame",
    // for the pointer's questions from any module.
    SdlFrameSize frameSize;
    bool mouseInside = false;
    bool vsync = false;   // the renderer's present waits for the vertical retrace
    int refreshRate = 0;  // of the window's display, 0 when unknown
    // Full screen as the engine asked for it; what SDL is asked depends on the window manager,
    // which may come or go while it stands.
    bool fullscreenWanted = false;
    // Where the engine placed the window on the desktop; -1 while the system chooses.
    int placedX = -1;
    int placedY = -1;
};

SdlWindow* sdl(WindowState& state) { return static_cast<SdlWindow*>(state.native); }
const SdlWindow* sdl(const WindowState& state) { return static_cast<const SdlWindow*>(state.native); }

void sayNoDisplay() {
    std::fprintf(stderr,
                 "platform: there is no display to show the game on (DISPLAY and WAYLAND_DISPLAY are not set "
                 "or do not answer); set PELMO_BACKEND=headless or SDL_VIDEODRIVER=offscreen to run without one\n");
}

WPARAM mouseKeyState() {
    WPARAM w = 0;
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) w |= MK_LBUTTON;
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) w |= MK_RBUTTON;
    if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) w |= MK_MBUTTON;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) w |= MK_SHIFT;
    if (mod & KMOD_CTRL) w |= MK_CONTROL;
    return w;
}

class SdlBackend : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override {
        for (SdlWindow* w : windows_) release(w);
        windows_.clear();
        // SDL's ending would destroy a window left behind, and wait for it without end.
        if (!windowLeftBehind_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool start() {
        // Stop signals are the platform layer's (they end the run in order with every backend).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        applySdlAppNameHints();
        applySdlWindowClass();
        // Before any renderer loads the graphics driver, which reads it once.
        avoidUnusableShaderCache();
        // The click that brings the window to the front is the player's first click in the game,
        // as on any desktop: it presses what is under it.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "platform: SDL video did not start: %s\n", SDL_GetError());
            if (!(asked && *asked) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) sayNoDisplay();
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        display_ = driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
        // SDL falls back to an invisible driver when no display answers; a player would see
        // nothing while the game runs. Only a run that asked for a driver by name goes on so.
        if (!display_ && !(asked && *asked)) {
            sayNoDisplay();
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return false;
        }
        return true;
    }

    const char* name() const override { return "sdl"; }
    bool hasDisplay() const override { return display_; }

    bool createWindow(HWND hwnd, WindowState& state) override {
        auto* w = new SdlWindow;
        w->hwnd = hwnd;
        w->classStyle = state.classStyle;
        w->frameSize = SdlFrameSize{state.width, state.height};
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (state.frameStyle == 0 || state.frameStyle == 1) flags |= SDL_WINDOW_BORDERLESS;
        int width = state.width, height = state.height;
        windowSizeFor(nullptr, (flags & SDL_WINDOW_BORDERLESS) != 0, &width, &height);
        w->window = SDL_CreateWindow(state.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                     height, flags);
        if (!w->window) {
            std::fprintf(stderr, "platform: SDL window: %s\n", SDL_GetError());
            delete w;
            return false;
        }
        setSdlWindowIcon(w->window);
        endInOrderOnXFailures(w->window);
        w->renderer = createSdlRenderer(w->window, state.width, state.height, display_, &w->vsync);
        followGameWindow(w->window);
        w->presentation.softwareRendering = rendersInSoftware(w->renderer);
        // A library loaded into the process finds this window's handle from SDL's mouse focus.
        SDL_SetWindowData(w->window, kSdlWindowHandleData, hwnd);
        SDL_SetWindowData(w->window, kSdlFrameSizeData, &w->frameSize);
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(w->window, &mode) == 0) w->refreshRate = mode.refresh_rate;
        if (display_) watchWindowManager(w->window);
        state.native = w;
        windows_.push_back(w);
        return true;
    }

    void destroyWindow(HWND hwnd, WindowState& state) override {
        SdlWindow* w = sdl(state);
        if (!w) return;
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if (*it == w) {
                windows_.erase(it);
                break;
            }
        release(w);
        state.native = nullptr;
    }

    void pumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) translate(e);
    }

    void showWindow(WindowState& state, bool show) override {
        if (SdlWindow* w = sdl(state)) {
            if (show) {
                // Shown in its full-screen form at once, not first at the frame's size.
                if (w->fullscreenWanted && (SDL_GetWindowFlags(w->window) & SDL_WINDOW_FULLSCREEN))
                    announceFullscreen(w->window);
                SDL_ShowWindow(w->window);
            }
            else
                SDL_HideWindow(w->window);
        }
    }

    void setTitle(WindowState& state) override {
        if (SdlWindow* w = sdl(state)) SDL_SetWindowTitle(w->window, state.title.c_str());
    }

    void resize(WindowState& state) override {
        if (SdlWindow* w = sdl(state)) {
            w->frameSize = SdlFrameSize{state.width, state.height};
            int width = state.width, height = state.height;
            windowSizeFor(w->window, false, &width, &height);
            SDL_SetWindowSize(w->window, width, height);
            if (w->renderer) SDL_RenderSetLogicalSize(w->renderer, state.width, state.height);
        }
    }

    bool present(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes) override {
        SdlWindow* w = sdl(state);
        if (!w) return false;
        // An off-screen driver shows the picture to no one; scaling it in software each frame
        // would be the idle game's whole cost.
        if (!display_) return w->renderer != nullptr;
        return presentFrameChanges(w->window, w->renderer, display_, w->vsync, w->presentation, pixels, width, height,
                                   pitchBytes);
    }

    bool presentArea(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes,
                     const RECT& area) override {
        SdlWindow* w = sdl(state);
        if (!w) return false;
        if (!display_) return w->renderer != nullptr;
        const ChangedRect part{area.left, area.top, area.right - area.left, area.bottom - area.top};
        return presentFrameChanges(w->window, w->renderer, display_, w->vsync, w->presentation, pixels, width, height,
                                   pitchBytes, &part);
    }

    bool presentOwed(WindowState& state) override {
        const SdlWindow* w = sdl(state);
        return w && display_ && w->presentation.owed;
    }

    bool canWaitForInput() const override { return display_; }

    // SDL's wait sleeps on the display connection (and on events other threads push); the event
    // is left queued for pumpEvents().
    bool waitForInput(uint32_t ms) override {
        return SDL_WaitEventTimeout(nullptr, static_cast<int>(ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms)) == 1;
    }

    int paceRate() const override {
        for (const SdlWindow* w : windows_) {
            // An unchanged frame is not presented, so only a present that waited has paced.
            if (w->presentation.waited) return 0;
            // Rates far outside what displays do are taken as unknown.
            if (w->refreshRate >= 24 && w->refreshRate <= 500) return w->refreshRate;
        }
        return 60;
    }

    // The first display's bounds without panels and docks.
    bool usableDisplaySize(int* width, int* height) const override {
        if (!display_) return false;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return false;
        *width = usable.w;
        *height = usable.h;
        return true;
    }

    bool displaySize(int* width, int* height) const override {
        if (!display_) return false;
        SDL_Rect whole{};
        if (SDL_GetDisplayBounds(0, &whole) != 0 || whole.w <= 0 || whole.h <= 0) return false;
        *width = whole.w;
        *height = whole.h;
        return true;
    }

    bool setFullscreen(WindowState& state, bool fullscreen) override {
        SdlWindow* w = sdl(state);
        if (!w) return false;
        w->fullscreenWanted = fullscreen;
        return applyFullscreen(w);
    }

    void setSystemCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    bool mousePosition(WindowState& state, int* x, int* y) override {
        SdlWindow* w = sdl(state);
        if (!w) return false;
        int px = 0, py = 0;
        if (SDL_GetMouseFocus() == w->window) {
            // Over the window the pointer's own events place it. SDL's idea of where the window
            // stands on the screen may lag behind a move it was not told of (an X server without a
            // window manager reports no move to a place it takes for the last one it reported).
            SDL_GetMouseState(&px, &py);
        } else {
            int gx = 0, gy = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(w->window, &wx, &wy);
            px = gx - wx;
            py = gy - wy;
        }
        if (!w->renderer) {
            toFrame(w, px, py, x, y);
            return true;
        }
        float lx = 0.0f, ly = 0.0f;
        SDL_RenderWindowToLogical(w->renderer, px, py, &lx, &ly);
        // Floor, as for events: a pointer on the bar left of or above the frame is outside it.
        *x = static_cast<int>(std::floor(lx));
        *y = static_cast<int>(std::floor(ly));
        return true;
    }

    void warpMouse(WindowState& state, int x, int y) override {
        SdlWindow* w = sdl(state);
        if (!w) return;
        int wx = x, wy = y;
        if (w->renderer) {
            SDL_RenderLogicalToWindow(w->renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
        } else {
            const POINT p = framePointToWindow(w->window, w->frameSize, x, y);
            wx = p.x;
            wy = p.y;
        }
        SDL_WarpMouseInWindow(w->window, wx, wy);
    }

    void raise(WindowState& state) override {
        if (SdlWindow* w = sdl(state)) SDL_RaiseWindow(w->window);
    }

    bool minimized(const WindowState& state) const override {
        const SdlWindow* w = sdl(state);
        return w && (SDL_GetWindowFlags(w->window) & SDL_WINDOW_MINIMIZED) != 0;
    }
    void minimize(WindowState& state) override {
        if (SdlWindow* w = sdl(state)) SDL_MinimizeWindow(w->window);
    }

    void setFrame(WindowState& state) override {
        if (SdlWindow* w = sdl(state))
            SDL_SetWindowBordered(w->window, state.frameStyle == 0 || state.frameStyle == 1 ? SDL_FALSE : SDL_TRUE);
    }

    void move(WindowState& state) override {
        if (SdlWindow* w = sdl(state)) {
            w->placedX = state.x;
            w->placedY = state.y;
            SDL_SetWindowPosition(w->window, state.x, state.y);
        }
    }

    int messageBox(const char* text, const char* caption, UINT type) override {
        if (!display_) return -1;
        uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
        if ((type & 0xF) == MB_YESNO) {
            const SDL_MessageBoxButtonData buttons[] = {
                {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
            };
            const SDL_MessageBoxData data = {flags, nullptr, caption, text, 2, buttons, nullptr};
            int hit = IDNO;
            if (showMessageBoxUnlessStopped(data, &hit) != BoxOutcome::Answered) return -1;
            return hit;
        }
        const SDL_MessageBoxButtonData ok[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
        };
        const SDL_MessageBoxData data = {flags, nullptr, caption, text, 1, ok, nullptr};
        int hit = IDOK;
        if (showMessageBoxUnlessStopped(data, &hit) != BoxOutcome::Answered) return -1;
        return IDOK;
    }

    bool hasClipboard() const override { return display_; }
    bool setClipboardText(const char* utf8) override { return SDL_SetClipboardText(utf8 ? utf8 : "") == 0; }
    bool getClipboardText(std::string* utf8) override {
        if (!SDL_HasClipboardText()) return false;
        char* text = SDL_GetClipboardText();
        if (!text) return false;
        utf8->assign(text);
        SDL_free(text);
        return true;
    }

private:
    // SDL's full screen asks the window manager for the whole display and takes the window for
    // the display's size at once. With no window manager to grant it the window keeps its size,
    // and every picture and click would be placed for a window it is not: there the borderless
    // window the engine placed in the corner is the full-screen window.
    bool applyFullscreen(SdlWindow* w) {
        w->presentation.changes.invalidate();
        const bool ask = w->fullscreenWanted && windowManagerRuns(w->window);
        const bool is = (SDL_GetWindowFlags(w->window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (ask == is) return true;
        // SDL asks a running manager only: one that has just started and not yet taken the window
        // learns it from the window itself.
        if (ask) announceFullscreen(w->window);
        if (SDL_SetWindowFullscreen(w->window, ask ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
        // SDL puts a window back where it last saw it windowed, which a window manager that has
        // since gone may have moved: the engine's own place and the frame's size stand.
        if (!ask) {
            int width = w->frameSize.width, height = w->frameSize.height;
            windowSizeFor(w->window, false, &width, &height);
            SDL_SetWindowSize(w->window, width, height);
            if (w->placedX >= 0 && w->placedY >= 0) SDL_SetWindowPosition(w->window, w->placedX, w->placedY);
        }
        return true;
    }

    // The window's size for its frame: the frame's own, or the frame scaled down to fit the display
    // (the presentation scales the frame into the window), so that a display smaller than the frame
    // shows the whole picture. A borderless window, which stands in for full screen where no window
    // manager grants it, fits the whole display; a framed one the part a window may take, less its
    // decoration where the window manager has said it. *width x *height comes in as the frame's
    // size. Where the window exists its own flags tell whether it is borderless; before, `borderless`.
    void windowSizeFor(SDL_Window* window, bool borderless, int* width, int* height) const {
        if (!display_) return;
        if (window) borderless = (SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) != 0;
        const int index = window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
        SDL_Rect area{};
        if ((borderless ? SDL_GetDisplayBounds(index, &area) : SDL_GetDisplayUsableBounds(index, &area)) != 0) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!borderless && window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
            area.w -= left + right;
            area.h -= top + bottom;
        }
        windowSizeWithin(*width, *height, area.w, area.h, width, height);
    }

    // A window manager came or went: each window that stands full screen takes the form that fits.
    void followWindowManager() {
        for (SdlWindow* w : windows_) {
            if (!w->fullscreenWanted) continue;
            applyFullscreen(w);
            notifyWindowChanged(w->hwnd);
        }
    }

    static void release(SdlWindow* w) {
        if (w->window && !windowStillOnServer(w->window)) {
            // Destroyed by another program: SDL's destruction would wait on it for ever. Its record
            // is left to the process's end (a window that the server lost is a session ending).
            windowLeftBehind_ = true;
            releasePresentation(w->presentation);
            delete w;
            return;
        }
        // Off the screen first: the rest of the teardown is no business of the player's.
        if (w->window) withdrawBeforeDestroy(w->window);
        releasePresentation(w->presentation);
        if (w->renderer) SDL_DestroyRenderer(w->renderer);
        if (w->window) SDL_DestroyWindow(w->window);
        delete w;
    }

    static inline bool windowLeftBehind_ = false;

    SdlWindow* byId(uint32_t id) {
        for (SdlWindow* w : windows_)
            if (SDL_GetWindowID(w->window) == id) return w;
        return nullptr;
    }

    // Window pixels to frame pixels where no renderer maps them: one to one while the window has
    // the frame's size, else as the renderer that the next present makes will draw the frame.
    static void toFrame(const SdlWindow* w, int x, int y, int* fx, int* fy) {
        const POINT p = windowPointToFrame(w->window, w->frameSize, x, y);
        *fx = p.x;
        *fy = p.y;
    }

    // Mouse coordinates of an event in the window's client pixels, the frame's. A renderer with a
    // logical size has SDL hand its window's mouse events over in that size already; converting
    // them again would put every click where the pointer is scaled twice. Without a renderer (the
    // window surface path) they are window pixels.
    static LPARAM mouseLParam(SdlWindow* w, int x, int y) {
        if (!w->renderer) toFrame(w, x, y, &x, &y);
        return MAKELPARAM(x, y);
    }

    static bool onFrame(const SdlWindow* w, LPARAM at) {
        const int x = GET_X_LPARAM(at);
        const int y = GET_Y_LPARAM(at);
        return x >= 0 && y >= 0 && x < w->frameSize.width && y < w->frameSize.height;
    }

    void translate(const SDL_Event& e) {
        switch (e.type) {
        case SDL_SYSWMEVENT:
            if (windowManagerMayHaveChanged(e)) followWindowManager();
            break;
        case SDL_QUIT:
            // A signal or the session asked us to end: every window gets its close message.
            traceMark("close-asked");
            for (SdlWindow* w : windows_) PostMessage(w->hwnd, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT: {
            SdlWindow* w = byId(e.window.windowID);
            if (!w) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                // For a watcher timing the close: from here on the time is the game's own.
                traceMark("close-asked");
                PostMessage(w->hwnd, WM_CLOSE, 0, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: notifyFocus(w->hwnd); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (GetFocus() == w->hwnd) notifyFocus(nullptr);
                break;
            case SDL_WINDOWEVENT_ENTER: w->mouseInside = true; break;
            case SDL_WINDOWEVENT_LEAVE:
                w->mouseInside = false;
                notifyMouseLeft(w->hwnd);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The display lost what it showed: the next present sends the whole frame.
                w->presentation.changes.invalidate();
                notifyWindowChanged(w->hwnd);
                PostMessage(w->hwnd, WM_PAINT, 0, 0);
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                w->presentation.changes.invalidate();
                notifyWindowChanged(w->hwnd);
                break;
            default: break;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (SdlWindow* w = byId(e.motion.windowID))
                PostMessage(w->hwnd, WM_MOUSEMOVE, mouseKeyState(), mouseLParam(w, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (SdlWindow* w = byId(e.button.windowID)) {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                const bool dbl = down && (w->classStyle & CS_DBLCLKS) && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
                UINT msg = 0;
                switch (e.button.button) {
                case SDL_BUTTON_LEFT: msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
                case SDL_BUTTON_RIGHT: msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
                case SDL_BUTTON_MIDDLE: msg = dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
                default: break;
                }
                const LPARAM at = mouseLParam(w, e.button.x, e.button.y);
                // The bars beside a scaled frame are no part of the game's window: a press there
                // reaches nothing (a game would take it for its nearest edge). A release always
                // comes, so that no button is left held.
                if (msg && down && !onFrame(w, at)) break;
                if (msg) PostMessage(w->hwnd, msg, mouseKeyState(), at);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (SdlWindow* w = byId(e.wheel.windowID)) {
                const int delta = e.wheel.y * 120;
                PostMessage(w->hwnd, WM_MOUSEWHEEL, mouseKeyState() | (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16), 0);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (SdlWindow* w = byId(e.key.windowID)) {
                const KeyCodes k = translateKey(e.key.keysym.sym, e.key.keysym.scancode);
                if (!k.vk) break;
                const bool up = e.type == SDL_KEYUP;
                // Auto-repeat arrives as further key-downs whose previous-state bit is set.
                LPARAM lp = makeKeyLParam(1, k.scan, k.extended, up);
                if (!up && e.key.repeat) lp |= static_cast<LPARAM>(1u << 30);
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                UINT msg = up ? (alt ? WM_SYSKEYUP : WM_KEYUP) : (alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
                PostMessage(w->hwnd, msg, k.vk, lp);
            }
            break;
        case SDL_TEXTINPUT:
            if (SdlWindow* w = byId(e.text.windowID)) {
                char16_t units[64];
                const int n = utf8ToUtf16(e.text.text, units, 64);
                for (int i = 0; i < n; ++i) PostMessage(w->hwnd, WM_CHAR, units[i], 1);
            }
            break;
        default: break;
        }
    }

    std::vector<SdlWindow*> windows_;
    bool display_ = false;
};

}  // namespace

std::unique_ptr<Backend> createSdlBackend() {
    auto b = std::make_unique<SdlBackend>();
    if (!b->start()) return nullptr;
    return b;
}

}  // namespace platform
