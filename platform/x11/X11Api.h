// The libX11 and libXext functions our own presenting uses, bound by name when a window first
// presents on X11, so the game links neither and runs where they are missing (on SDL's paths).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

namespace platform {

// The headers give the types alone: every call goes through this table.
struct X11Api {
    decltype(&::XOpenDisplay) openDisplay;
    decltype(&::XCloseDisplay) closeDisplay;
    decltype(&::XDisplayString) displayString;
    decltype(&::XGetWindowAttributes) getWindowAttributes;
    decltype(&::XCreateGC) createGC;
    decltype(&::XFreeGC) freeGC;
    decltype(&::XFlush) flush;
    decltype(&::XSync) sync;
    decltype(&::XCheckTypedEvent) checkTypedEvent;
    decltype(&::XSetErrorHandler) setErrorHandler;
    decltype(&::XFree) free;
    decltype(&::XShmQueryExtension) shmQueryExtension;
    decltype(&::XShmGetEventBase) shmGetEventBase;
    decltype(&::XShmCreateImage) shmCreateImage;
    decltype(&::XShmAttach) shmAttach;
    decltype(&::XShmDetach) shmDetach;
    decltype(&::XShmPutImage) shmPutImage;
};

constexpr const char* kX11Library = "libX11.so.6";
constexpr const char* kXextLibrary = "libXext.so.6";

// The table bound once for the process; null with the reason in `why` when a library or a
// function is missing.
const X11Api* boundX11Api(std::string* why);

}  // namespace platform
