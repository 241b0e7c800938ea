// Binding libX11's and libXext's functions by name with dlopen and dlsym, once.
#include "platform/x11/X11Api.h"

#include "platform/libs/SystemLibrary.h"

namespace platform {
namespace {

// The core library's half of the table.
struct CoreHalf {
    // decltype gives each field the exact type of X11Api's member, so the halves follow that
    // table's signatures.
    decltype(X11Api::openDisplay) openDisplay;
    decltype(X11Api::closeDisplay) closeDisplay;
    decltype(X11Api::displayString) displayString;
    decltype(X11Api::getWindowAttributes) getWindowAttributes;
    decltype(X11Api::createGC) createGC;
    decltype(X11Api::freeGC) freeGC;
    decltype(X11Api::flush) flush;
    decltype(X11Api::sync) sync;
    decltype(X11Api::checkTypedEvent) checkTypedEvent;
    decltype(X11Api::setErrorHandler) setErrorHandler;
    decltype(X11Api::free) free;
};

// The shared-memory extension's half.
struct ShmHalf {
    // Functions from the separate libXext library, bound only after the core library is bound.
    decltype(X11Api::shmQueryExtension) shmQueryExtension;
    decltype(X11Api::shmGetEventBase) shmGetEventBase;
    decltype(X11Api::shmCreateImage) shmCreateImage;
    decltype(X11Api::shmAttach) shmAttach;
    decltype(X11Api::shmDetach) shmDetach;
    decltype(X11Api::shmPutImage) shmPutImage;
};

// Binds into local halves and fills `api` only when every symbol of both libraries is found, so a
// failure leaves the caller's table as it was.
bool bindX11Api(X11Api& api, std::string* why) {
    CoreHalf core{};
    ShmHalf shm{};
    const bool coreBound = bindSystemLibrary(kX11Library, core, why, [why](void* h, CoreHalf& b) {
        // The && chain stops at the first symbol not found, passing why to bindSymbol for the
        // reason.
        return bindSymbol(h, "XOpenDisplay", b.openDisplay, why) &&
               bindSymbol(h, "XCloseDisplay", b.closeDisplay, why) &&
               bindSymbol(h, "XDisplayString", b.displayString, why) &&
               bindSymbol(h, "XGetWindowAttributes", b.getWindowAttributes, why) &&
               bindSymbol(h, "XCreateGC", b.createGC, why) && bindSymbol(h, "XFreeGC", b.freeGC, why) &&
               bindSymbol(h, "XFlush", b.flush, why) && bindSymbol(h, "XSync", b.sync, why) &&
               bindSymbol(h, "XCheckTypedEvent", b.checkTypedEvent, why) &&
               bindSymbol(h, "XSetErrorHandler", b.setErrorHandler, why) && bindSymbol(h, "XFree", b.free, why);
    });
    // Without the core library, the extension library is not opened.
    if (!coreBound) return false;
    const bool shmBound = bindSystemLibrary(kXextLibrary, shm, why, [why](void* h, ShmHalf& b) {
        return bindSymbol(h, "XShmQueryExtension", b.shmQueryExtension, why) &&
               bindSymbol(h, "XShmGetEventBase", b.shmGetEventBase, why) &&
               bindSymbol(h, "XShmCreateImage", b.shmCreateImage, why) &&
               bindSymbol(h, "XShmAttach", b.shmAttach, why) && bindSymbol(h, "XShmDetach", b.shmDetach, why) &&
               bindSymbol(h, "XShmPutImage", b.shmPutImage, why);
    });
    if (!shmBound) return false;
    // Positional aggregate initialisation: the order must follow X11Api's members, the core's
    // eleven functions and then the extension's six.
    api = X11Api{core.openDisplay,     core.closeDisplay,    core.displayString, core.getWindowAttributes,
                 core.createGC,        core.freeGC,          core.flush,         core.sync,
                 core.checkTypedEvent, core.setErrorHandler, core.free,          shm.shmQueryExtension,
                 shm.shmGetEventBase,  shm.shmCreateImage,   shm.shmAttach,      shm.shmDetach,
                 shm.shmPutImage};
    return true;
}

}  // namespace

const X11Api* boundX11Api(std::string* why) {
    // The lambda only adapts bindX11Api to the callback bindOnce takes, passing its reason pointer
    // through.
    return bindOnce<X11Api>(why, [](X11Api& api, std::string* reason) { return bindX11Api(api, reason); });
}

}  // namespace platform
