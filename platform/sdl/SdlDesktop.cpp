// Looking for an X window manager through the Xlib that SDL itself runs on, bound at run time.
#include "platform/sdl/SdlDesktop.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/libs/SystemLibrary.h"
#include "platform/sdl/DesktopRule.h"

namespace platform {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

constexpr Atom kAtomWindow = 33;  // XA_WINDOW

struct XlibApi {
    Window (*defaultRootWindow)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*selectInput)(Display*, Window, long) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
    Status (*withdrawWindow)(Display*, Window, int) = nullptr;
    XIOErrorHandler (*setIOErrorHandler)(XIOErrorHandler) = nullptr;
    int (*defaultScreen)(Display*) = nullptr;
    int (*flush)(Display*) = nullptr;
    Display* (*openDisplay)(const char*) = nullptr;
    char* (*displayString)(Display*) = nullptr;
    Window (*createSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                 unsigned long) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
};

bool fillXlib(void* lib, XlibApi& t, std::string* why) {
    return bindSymbol(lib, "XDefaultRootWindow", t.defaultRootWindow, why) && bindSymbol(lib, "XInternAtom", t.internAtom, why) &&
           bindSymbol(lib, "XGetWindowProperty", t.getWindowProperty, why) && bindSymbol(lib, "XFree", t.free, why) &&
           bindSymbol(lib, "XSync", t.sync, why) && bindSymbol(lib, "XSetErrorHandler", t.setErrorHandler, why) &&
           bindSymbol(lib, "XGetWindowAttributes", t.getWindowAttributes, why) &&
           bindSymbol(lib, "XSelectInput", t.selectInput, why) &&
           bindSymbol(lib, "XChangeProperty", t.changeProperty, why) &&
           bindSymbol(lib, "XWithdrawWindow", t.withdrawWindow, why) &&
           bindSymbol(lib, "XDefaultScreen", t.defaultScreen, why) && bindSymbol(lib, "XFlush", t.flush, why) &&
           bindSymbol(lib, "XSetIOErrorHandler", t.setIOErrorHandler, why) &&
           bindSymbol(lib, "XOpenDisplay", t.openDisplay, why) &&
           bindSymbol(lib, "XDisplayString", t.displayString, why) &&
           bindSymbol(lib, "XCreateSimpleWindow", t.createSimpleWindow, why) &&
           bindSymbol(lib, "XSendEvent", t.sendEvent, why);
}

const XlibApi* xlib() {
    static XlibApi api;
    static const bool bound = [] {
        std::string why;
        // SDL's X11 driver has Xlib mapped already: that very copy is taken, so nothing new is
        // mapped and the answer never hangs on a search that could find another file.
        if (void* mapped = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
            XlibApi t{};
            if (fillXlib(mapped, t, &why)) {
                api = t;
                return true;
            }
            ::dlclose(mapped);
        }
        const bool ok = bindSystemLibrary("libX11.so.6", api, &why,
                                          [&why](void* lib, XlibApi& t) { return fillXlib(lib, t, &why); });
        if (!ok) std::fprintf(stderr, "platform: cannot ask the X server for its window manager: %s\n", why.c_str());
        return ok;
    }();
    return bound ? &api : nullptr;
}

// The window a window's _NET_SUPPORTING_WM_CHECK names, 0 when it names none.
Window checkWindowOf(const XlibApi& x, Display* display, Window window, Atom check) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (x.getWindowProperty(display, window, check, 0, 1, False, kAtomWindow, &type, &format, &count, &after,
                            &data) == Success &&
        type == kAtomWindow && format == 32 && count == 1 && data)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) x.free(data);
    return named;
}

// A window manager that went away may leave the root window naming a window that is gone: asking
// that window is an X error, which must not end the program.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// What the watch looks for in the X server's events.
struct Watch {
    Display* display = nullptr;
    Window root = 0;
    Atom check = 0;
    // The check window of the window manager last found: its end is the manager's end, even when
    // the root window goes on naming it.
    Window managerCheck = 0;
};
Watch g_watch;

WindowManagerAnswer x11WindowManager(Display* display) {
    const XlibApi* x = xlib();
    if (!x) return WindowManagerAnswer::CannotTell;
    const Atom check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    if (check == 0) return WindowManagerAnswer::CannotTell;
    const Window named = checkWindowOf(*x, display, x->defaultRootWindow(display), check);
    if (named == 0) return WindowManagerAnswer::Absent;
    x->sync(display, False);
    const XErrorHandler previous = x->setErrorHandler(ignoreXError);
    const Window self = checkWindowOf(*x, display, named, check);
    const bool runs = self == named;
    // Told when this manager's check window goes: a manager that ends need not clear the root's
    // property first.
    if (runs && g_watch.display == display && g_watch.managerCheck != named) {
        x->selectInput(display, named, StructureNotifyMask);
        g_watch.managerCheck = named;
    }
    x->sync(display, False);
    x->setErrorHandler(previous);
    return runs ? WindowManagerAnswer::Runs : WindowManagerAnswer::Absent;
}

#endif

DesktopSystem systemOf(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    if (!window || !SDL_GetWindowWMInfo(window, info)) return DesktopSystem::Unknown;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info->subsystem == SDL_SYSWM_X11) return DesktopSystem::X11;
#endif
    return DesktopSystem::Other;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib for a window that lives on X11 (`info` then holds its connection and window), else null.
const XlibApi* xlibFor(SDL_Window* window, SDL_SysWMinfo& info) {
    return systemOf(window, &info) == DesktopSystem::X11 ? xlib() : nullptr;
}
#endif

}  // namespace

bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    const DesktopSystem system = systemOf(window, &info);
    WindowManagerAnswer x11 = WindowManagerAnswer::CannotTell;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (system == DesktopSystem::X11) x11 = x11WindowManager(info.info.x11.display);
#endif
    return windowManagerLooksAfter(system, x11);
}

void watchWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (systemOf(window, &info) != DesktopSystem::X11) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    const XlibApi* x = xlib();
    Display* display = info.info.x11.display;
    if (!x || g_watch.display == display) return;
    const Window root = x->defaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!x->getWindowAttributes(display, root, &attributes)) return;
    // Added to what this connection already hears of the root window, which SDL may use itself.
    x->selectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
    g_watch.display = display;
    g_watch.root = root;
    g_watch.check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void announceFullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    const XlibApi* x = xlibFor(window, info);
    if (!x) return;
    Display* display = info.info.x11.display;
    const Atom state = x->internAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = x->internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (state == 0 || fullscreen == 0) return;
    constexpr Atom kAtomAtom = 4;  // XA_ATOM
    x->changeProperty(display, info.info.x11.window, state, kAtomAtom, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&fullscreen), 1);
#else
    (void)window;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// SDL waits for a window to be mapped or unmapped (shown, hidden, remade for a renderer) by
// reading events until the server says so, without end. For a window another program destroyed
// the server never will, and the game hangs in that wait with its end asked for. Once a refused
// request names the game's window, a connection of our own says both, over and over, to a window
// of the game's connection made for the purpose: the server hands such an event to that window's
// maker alone, so no other program hears it, and whichever wait SDL is in ends.
struct LostWindowWake {
    std::atomic<Window> game{0};  // SDL makes the window anew for an OpenGL renderer
    Window addressee = 0;
    char displayName[256] = {};
    std::atomic<bool> started{false};
};
LostWindowWake g_wake;

void sayMappedAndUnmapped() {
    const XlibApi* x = xlib();
    Display* own = x ? x->openDisplay(g_wake.displayName) : nullptr;
    if (!own) return;
    // Bounded: a game that has not ended in a minute is not waiting in SDL.
    for (int i = 0; i < 240; ++i) {
        const Window game = g_wake.game.load();
        XEvent mapped{};
        mapped.xmap.type = MapNotify;
        mapped.xmap.event = game;
        mapped.xmap.window = game;
        x->sendEvent(own, g_wake.addressee, False, 0, &mapped);
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.event = game;
        unmapped.xunmap.window = game;
        x->sendEvent(own, g_wake.addressee, False, 0, &unmapped);
        x->flush(own);
        ::usleep(250 * 1000);
    }
}

int onDisplayLost(Display*) {
    static const char kLine[] = "platform: the display went away; the game ends\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
    ::_exit(1);
}

int onRequestRefused(Display*, XErrorEvent* error) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::fprintf(stderr, "platform: the X server refused request %d (error %d); the game ends\n",
                     static_cast<int>(error->request_code), static_cast<int>(error->error_code));
    if (g_wake.addressee != 0 && error->resourceid == g_wake.game.load() && !g_wake.started.exchange(true))
        std::thread(sayMappedAndUnmapped).detach();
    ::kill(::getpid(), SIGTERM);
    return 0;
}
}  // namespace
#endif

void endInOrderOnXFailures(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    static bool set = false;
    SDL_SysWMinfo info;
    if (set) return;
    if (const XlibApi* x = xlibFor(window, info)) {
        Display* display = info.info.x11.display;
        const char* name = x->displayString(display);
        if (name && std::strlen(name) < sizeof g_wake.displayName) {
            std::strcpy(g_wake.displayName, name);
            g_wake.game.store(info.info.x11.window);
            // Never mapped: it only receives.
            g_wake.addressee = x->createSimpleWindow(display, x->defaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        }
        x->setIOErrorHandler(&onDisplayLost);
        x->setErrorHandler(&onRequestRefused);
        set = true;
    }
#else
    (void)window;
#endif
}

void followGameWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (g_wake.addressee != 0 && xlibFor(window, info)) g_wake.game.store(info.info.x11.window);
#else
    (void)window;
#endif
}

bool windowStillOnServer(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    const XlibApi* x = xlibFor(window, info);
    if (!x) return true;
    Display* display = info.info.x11.display;
    x->sync(display, False);
    const XErrorHandler previous = x->setErrorHandler(ignoreXError);
    XWindowAttributes attributes{};
    const bool found = x->getWindowAttributes(display, info.info.x11.window, &attributes) != 0;
    x->sync(display, False);
    x->setErrorHandler(previous);
    return found;
#else
    (void)window;
    return true;
#endif
}

void withdrawBeforeDestroy(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    const XlibApi* x = xlibFor(window, info);
    if (!x) return;
    Display* display = info.info.x11.display;
    // Requests only, no reply awaited: the server takes the window off the screen as soon as it
    // reads them, and the window manager lets it go on its own time.
    x->withdrawWindow(display, info.info.x11.window, x->defaultScreen(display));
    x->flush(display);
#else
    (void)window;
#endif
}

bool windowManagerMayHaveChanged(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = event.syswm.msg->msg.x11.event;
    switch (e.type) {
    case PropertyNotify: return e.xproperty.window == g_watch.root && e.xproperty.atom == g_watch.check;
    // A manager takes a window into a frame of its own when it starts, and hands it back when it ends.
    case ReparentNotify: return true;
    case DestroyNotify:
        if (g_watch.managerCheck == 0 || e.xdestroywindow.window != g_watch.managerCheck) return false;
        g_watch.managerCheck = 0;
        return true;
    default: return false;
    }
#else
    (void)event;
    return false;
#endif
}

}  // namespace platform
