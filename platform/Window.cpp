// Portable window records and the message queue; the backend only feeds and shows them.
#include "platform/Window.h"
#include "platform/Display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "platform/WindowMessageBox.h"
#include "platform/process/StopSignals.h"
#include "platform/process/TraceMarks.h"

struct PlatformWindow {
    platform::WindowState state;
};

namespace {

struct Registry {
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    std::deque<MSG> queue;
    std::unique_ptr<platform::Backend> backend;
    HWND focus = nullptr;
    int cursorCount = 0;
    // The clock's counter when the next frame may be shown (0 before the first).
    int64_t nextPresent = 0;

    // Reached only as the process ends with a backend still set: a library called exit() (Xlib
    // does when the display connection is lost). Tearing the windows down would talk to that
    // display again, and Xlib waits for it for ever; the system takes back all the backend holds.
    ~Registry() { abandoned = backend.release(); }
    // Kept where the leak checker finds it: let go of on purpose, not lost (volatile, so that the
    // store is not dropped as one nothing reads).
    static inline platform::Backend* volatile abandoned = nullptr;
};

Registry& reg() {
    static Registry r;
    return r;
}

PlatformWindow* find(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (auto& w : reg().windows)
        if (w.get() == hwnd) return w.get();
    return nullptr;
}

// Messages from other threads wait here until the main thread's next peek takes them in.
struct Inbox {
    std::mutex mutex;
    std::vector<MSG> messages;
};

Inbox& inbox() {
    static Inbox box;
    return box;
}

// A mouse move joins a move of the same window still waiting at the end of the queue: a pump
// that takes one message a frame would otherwise fall further behind a fast mouse with every
// frame, and a click would wait behind seconds of stale positions. Only the newest position
// and button state matter; a move never passes another message, so clicks keep their place.
void enqueue(Registry& r, const MSG& m) {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP)
        platform::traceMark(m.message == WM_LBUTTONDOWN ? "queued-button-down" : "queued-button-up");
    if (m.message == WM_MOUSEMOVE && !r.queue.empty()) {
        MSG& last = r.queue.back();
        if (last.message == WM_MOUSEMOVE && last.hwnd == m.hwnd) {
            last = m;
            return;
        }
    }
    r.queue.push_back(m);
}

void takeInbox(Registry& r) {
    Inbox& box = inbox();
    std::lock_guard<std::mutex> lock(box.mutex);
    for (const MSG& m : box.messages)
        if (!m.hwnd || find(m.hwnd)) enqueue(r, m);
    box.messages.clear();
}

}  // namespace

namespace platform {

void setBackend(std::unique_ptr<Backend> backend) {
    Registry& r = reg();
    // Windows of the old backend lose their native side; the records stay valid.
    if (r.backend)
        for (auto& w : r.windows) r.backend->destroyWindow(w.get(), w->state);
    r.backend = std::move(backend);
    r.nextPresent = 0;
}

Backend* currentBackend() { return reg().backend.get(); }

namespace {

// A size the backend tells, whole or not at all. Backends without a display answer false themselves.
bool askBackendSize(bool (Backend::*ask)(int*, int*) const, int* width, int* height) {
    Backend* b = reg().backend.get();
    int w = 0, h = 0;
    if (!b || !(b->*ask)(&w, &h) || w <= 0 || h <= 0) return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

}  // namespace

bool UsableDisplaySize(int* width, int* height) { return askBackendSize(&Backend::usableDisplaySize, width, height); }

bool DisplaySize(int* width, int* height) { return askBackendSize(&Backend::displaySize, width, height); }

void notifyFocus(HWND hwnd) {
    Registry& r = reg();
    if (hwnd && !find(hwnd)) return;
    if (r.focus == hwnd) return;
    HWND old = r.focus;
    r.focus = hwnd;
    notifyWindowChanged(old);
    notifyWindowChanged(hwnd);
    if (old) PostMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) PostMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void notifyWindowChanged(HWND hwnd) {
    if (PlatformWindow* w = find(hwnd)) ++w->state.changes;
}

void notifyMouseLeft(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    if (!w || !w->state.trackLeave) return;
    w->state.trackLeave = false;
    PostMessage(hwnd, WM_MOUSELEAVE, 0, 0);
}

}  // namespace platform

HWND CreateGameWindow(const platform::WindowDesc& desc) {
    Registry& r = reg();
    auto w = std::make_unique<PlatformWindow>();
    w->state.proc = desc.proc;
    w->state.title = desc.title ? desc.title : "";
    w->state.width = desc.clientWidth;
    w->state.height = desc.clientHeight;
    w->state.classStyle = desc.classStyle;
    w->state.frameStyle = desc.frameStyle;
    HWND hwnd = w.get();
    if (r.backend && !r.backend->createWindow(hwnd, w->state)) {
        std::fprintf(stderr, "platform: the %s backend could not create a window\n", r.backend->name());
        return nullptr;
    }
    r.windows.push_back(std::move(w));
    return hwnd;
}

void DestroyWindow(HWND hwnd) {
    Registry& r = reg();
    PlatformWindow* w = find(hwnd);
    if (!w) return;
    if (w->state.proc) w->state.proc(hwnd, WM_DESTROY, 0, 0);
    if (r.backend) r.backend->destroyWindow(hwnd, w->state);
    FlushMessages(hwnd);
    platform::windowbox::forget(hwnd);
    if (r.focus == hwnd) r.focus = nullptr;
    r.windows.erase(std::remove_if(r.windows.begin(), r.windows.end(),
                                   [hwnd](const auto& p) { return p.get() == hwnd; }),
                    r.windows.end());
}

bool IsWindow(HWND hwnd) { return find(hwnd) != nullptr; }

HWND platform::windowbox::defaultWindow() {
    Registry& r = reg();
    if (r.focus) return r.focus;
    for (auto& w : r.windows)
        if (w->state.visible) return w.get();
    return nullptr;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    PlatformWindow* w = find(hwnd);
    if (!w) return nullptr;
    WNDPROC old = w->state.proc;
    w->state.proc = proc;
    return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w ? w->state.proc : nullptr;
}

bool PeekMessage(MSG* out, HWND hwnd, bool remove) {
    Registry& r = reg();
    if (r.backend) r.backend->pumpEvents();
    // A stop signal waits until there is a window to close: one that arrives during start-up
    // ends the run as soon as the loop looks at its messages.
    if (!r.windows.empty() && platform::takeStopRequest())
        for (auto& w : r.windows) PostMessage(w.get(), WM_CLOSE, 0, 0);
    takeInbox(r);
    for (auto it = r.queue.begin(); it != r.queue.end();) {
        if (hwnd && it->hwnd != hwnd) {
            ++it;
            continue;
        }
        // A box standing in the window answers to the presses meant for it, whoever pumps.
        if (platform::windowbox::takes(*it)) {
            it = r.queue.erase(it);
            continue;
        }
        if (out) *out = *it;
        if (remove) r.queue.erase(it);
        return true;
    }
    return false;
}

bool TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return false;
    WPARAM ch = 0;
    switch (msg->wParam) {
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default: return false;
    }
    // The character is the next message the window sees, as if it had been posted first.
    reg().queue.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam & 0xFFFFFF});
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP)
        platform::traceMark(msg->message == WM_LBUTTONDOWN ? "dispatch-button-down" : "dispatch-button-up");
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !find(hwnd)) return false;
    enqueue(reg(), MSG{hwnd, message, wParam, lParam});
    return true;
}

void PostMessageFromThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Inbox& box = inbox();
    std::lock_guard<std::mutex> lock(box.mutex);
    box.messages.push_back(MSG{hwnd, message, wParam, lParam});
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* w = find(hwnd);
    if (!w) return 0;
    if (!w->state.proc) return DefWindowProc(hwnd, message, wParam, lParam);
    return w->state.proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    // Closing a window that does not handle WM_CLOSE destroys it, as the system's default would.
    if (message == WM_CLOSE) DestroyWindow(hwnd);
    return 0;
}

void FlushMessages(HWND hwnd) {
    auto& q = reg().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return !hwnd || m.hwnd == hwnd; }),
            q.end());
}

HWND GetFocus() { return reg().focus; }

HWND SetFocus(HWND hwnd) {
    HWND old = reg().focus;
    PlatformWindow* w = find(hwnd);
    if (w && reg().backend) reg().backend->raise(w->state);
    platform::notifyFocus(w ? hwnd : nullptr);
    return old;
}

bool ShowWindow(HWND hwnd, bool show) {
    PlatformWindow* w = find(hwnd);
    if (!w) return false;
    bool was = w->state.visible;
    w->state.visible = show;
    ++w->state.changes;
    if (reg().backend) reg().backend->showWindow(w->state, show);
    return was;
}

bool MinimizeWindow(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    if (!w) return false;
    ++w->state.changes;
    if (reg().backend) reg().backend->minimize(w->state);
    return true;
}

bool IsIconic(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w && reg().backend && reg().backend->minimized(w->state);
}

bool IsWindowVisible(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w && w->state.visible;
}

void SetWindowText(HWND hwnd, const char* text) {
    PlatformWindow* w = find(hwnd);
    if (!w) return;
    w->state.title = text ? text : "";
    if (reg().backend) reg().backend->setTitle(w->state);
}

const char* GetWindowText(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w ? w->state.title.c_str() : "";
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    PlatformWindow* w = find(hwnd);
    if (!w || !rect) return false;
    *rect = RECT{0, 0, w->state.width, w->state.height};
    return true;
}

bool SetClientSize(HWND hwnd, int width, int height) {
    PlatformWindow* w = find(hwnd);
    if (!w || width <= 0 || height <= 0) return false;
    w->state.width = width;
    w->state.height = height;
    ++w->state.changes;
    if (reg().backend) reg().backend->resize(w->state);
    return true;
}

int ShowCursor(bool show) {
    Registry& r = reg();
    r.cursorCount += show ? 1 : -1;
    if (r.backend) r.backend->setSystemCursorVisible(r.cursorCount >= 0);
    return r.cursorCount;
}

int CursorDisplayCount() { return reg().cursorCount; }

bool GetMousePos(HWND hwnd, POINT* client) {
    PlatformWindow* w = find(hwnd);
    if (!w || !client) return false;
    int x = 0, y = 0;
    if (reg().backend && !reg().backend->mousePosition(w->state, &x, &y)) return false;
    client->x = x;
    client->y = y;
    return true;
}

bool SetMousePos(HWND hwnd, int x, int y) {
    PlatformWindow* w = find(hwnd);
    // Another module's window (the game's, seen from the library it loaded) is reached through the
    // process's pointer source.
    if (!w) {
        platform::PointerSource* source = platform::currentPointerSource();
        return source && source->warpPointer(hwnd, x, y);
    }
    if (reg().backend) reg().backend->warpMouse(w->state, x, y);
    return true;
}

void TrackMouseLeave(HWND hwnd) {
    if (PlatformWindow* w = find(hwnd)) w->state.trackLeave = true;
}

namespace {

// Waits out the rest of the frame period after a present, on the injectable clock, and `frames` - 1
// periods more. A frame later than one whole period starts the count again from now: no burst of
// frames to catch up. So does a clock that went back (another clock source was put in). A wait of
// more than one frame is the backend's input wait where it has one (`input`) and the clock is the
// real one: input ends it, and the frames pace from that moment. `atLeastSeconds` makes it the
// first frame at or after that much time from now where that is later (at most a second ahead).
void paceAfterPresent(int64_t& nextPresent, int rate, int frames = 1, platform::Backend* input = nullptr,
                      double atLeastSeconds = 0.0) {
    if (rate <= 0) return;
    platform::ClockSource& c = platform::clock();
    const int64_t freq = c.frequency();
    if (freq <= 0) return;
    const int64_t period = freq / rate;
    const int64_t now = c.counter();
    if (nextPresent == 0 || now >= nextPresent + period || now < nextPresent - period) nextPresent = now;
    if (atLeastSeconds > 0.0 && period > 0) {
        const double held = atLeastSeconds < 1.0 ? atLeastSeconds : 1.0;
        const int64_t target = now + static_cast<int64_t>(std::ceil(held * static_cast<double>(freq)));
        if (target > nextPresent) {
            const int64_t covering = 1 + (target - nextPresent + period - 1) / period;
            if (covering > frames) frames = static_cast<int>(covering);
        }
    }
    const int64_t until = nextPresent + static_cast<int64_t>(frames > 1 ? frames - 1 : 0) * period;
    if (now < until) {
        // Rounded up: a sleep cut short of the frame's time would leave the count a period ahead
        // of the clock, which reads as a clock that went back.
        const uint32_t ms = static_cast<uint32_t>(((until - now) * 1000 + freq - 1) / freq);
        if (frames > 1 && input && platform::clockIsReal() && input->canWaitForInput()) {
            if (input->waitForInput(ms)) {
                nextPresent = c.counter();
                return;
            }
        } else {
            c.sleepMs(ms);
        }
    }
    nextPresent = until + period;
}

}  // namespace

namespace {

bool presentFrame(HWND hwnd, const uint32_t* pixels, int width, int height, int pitchBytes, const RECT* area,
                  double holdSeconds) {
    PlatformWindow* w = find(hwnd);
    if (!w || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) return false;
    Registry& r = reg();
    if (!r.backend) return true;
    const uint32_t* own = pixels;
    pixels = platform::windowbox::framed(hwnd, pixels, width, height, pitchBytes);
    // A standing box is drawn on a copy made afresh: the caller's part says nothing of it.
    const bool shown = area && pixels == own ? r.backend->presentArea(w->state, pixels, width, height, pitchBytes, *area)
                                             : r.backend->present(w->state, pixels, width, height, pitchBytes);
    // A picture the display passed over is sent again at the next frame, not held back.
    if (holdSeconds > 0.0 && r.backend->presentOwed(w->state)) holdSeconds = 0.0;
    const int rate = r.backend->paceRate();
    if (rate > 0)
        paceAfterPresent(r.nextPresent, rate, 1, r.backend.get(), holdSeconds);
    else if (holdSeconds > 0.0)
        // The present waited for the retrace itself: the hold is counted from it.
        paceAfterPresent(r.nextPresent, 60, 1, r.backend.get(), holdSeconds);
    return shown;
}

}  // namespace

bool PresentFrame(HWND hwnd, const uint32_t* pixels, int width, int height, int pitchBytes, double holdSeconds) {
    return presentFrame(hwnd, pixels, width, height, pitchBytes, nullptr, holdSeconds);
}

bool PresentFrameArea(HWND hwnd, const uint32_t* pixels, int width, int height, int pitchBytes, const RECT& area,
                      double holdSeconds) {
    return presentFrame(hwnd, pixels, width, height, pitchBytes, &area, holdSeconds);
}

void WaitForFrame(HWND hwnd, int frames, double atLeastSeconds) {
    Registry& r = reg();
    if (!find(hwnd) || !r.backend) return;
    // A backend whose present waits for the retrace waits nowhere when nothing is presented.
    const int rate = r.backend->paceRate();
    paceAfterPresent(r.nextPresent, rate > 0 ? rate : 60, frames, r.backend.get(), atLeastSeconds);
}

bool PresentOwed(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w && reg().backend && reg().backend->presentOwed(w->state);
}

bool SetWindowFullscreen(HWND hwnd, bool fullscreen) {
    PlatformWindow* w = find(hwnd);
    if (!w) return false;
    if (reg().backend && !reg().backend->setFullscreen(w->state, fullscreen)) return false;
    w->state.fullscreen = fullscreen;
    ++w->state.changes;
    return true;
}

uint32_t GetWindowChangeCount(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w ? w->state.changes : 0;
}

bool IsWindowFullscreen(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w && w->state.fullscreen;
}

bool SetWindowFrame(HWND hwnd, int frameStyle) {
    PlatformWindow* w = find(hwnd);
    if (!w) return false;
    w->state.frameStyle = frameStyle;
    if (reg().backend) reg().backend->setFrame(w->state);
    return true;
}

int GetWindowFrame(HWND hwnd) {
    PlatformWindow* w = find(hwnd);
    return w ? w->state.frameStyle : -1;
}

bool MoveWindow(HWND hwnd, int x, int y) {
    PlatformWindow* w = find(hwnd);
    if (!w) return false;
    w->state.x = x;
    w->state.y = y;
    if (reg().backend) reg().backend->move(w->state);
    return true;
}

bool GetWindowPosition(HWND hwnd, POINT* position) {
    PlatformWindow* w = find(hwnd);
    if (!w || !position) return false;
    position->x = w->state.x;
    position->y = w->state.y;
    return true;
}
