// Looking for an X window manager through the Xlib that SDL itself runs on, bound at run time.
#include "platform/sdl/SdlDesktop.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <string>

#include "platform/libs/SystemLibrary.h"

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
};

const XlibApi* xlib() {
    static XlibApi api;
    static const bool bound = [] {
        std::string why;
        const bool ok = bindSystemLibrary("libX11.so.6", api, &why, [&why](void* lib, XlibApi& t) {
            return bindSymbol(lib, "XDefaultRootWindow", t.defaultRootWindow, &why) &&
                   bindSymbol(lib, "XInternAtom", t.internAtom, &why) &&
                   bindSymbol(lib, "XGetWindowProperty", t.getWindowProperty, &why) &&
                   bindSymbol(lib, "XFree", t.free, &why) && bindSymbol(lib, "XSync", t.sync, &why) &&
                   bindSymbol(lib, "XSetErrorHandler", t.setErrorHandler, &why);
        });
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

bool x11WindowManagerRuns(Display* display) {
    const XlibApi* x = xlib();
    if (!x) return true;
    const Atom check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    if (check == 0) return true;
    const Window named = checkWindowOf(*x, display, x->defaultRootWindow(display), check);
    if (named == 0) return false;
    x->sync(display, False);
    const XErrorHandler previous = x->setErrorHandler(ignoreXError);
    const Window self = checkWindowOf(*x, display, named, check);
    x->sync(display, False);
    x->setErrorHandler(previous);
    return self == named;
}

#endif

}  // namespace

bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return x11WindowManagerRuns(info.info.x11.display);
#endif
    return true;
}

}  // namespace platform
