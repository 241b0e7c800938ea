// One process-wide current cursor; its visibility is passed to the running backend, or to the
// pointer source where this module runs none.
#include "platform/Cursor.h"

#include "platform/Backend.h"
#include "platform/Pointer.h"

namespace {

// The arrow is the only shape; its handle is the address of this marker.
char g_arrowMarker;
HCURSOR g_current = reinterpret_cast<HCURSOR>(&g_arrowMarker);

}  // namespace

HCURSOR LoadArrowCursor() { return reinterpret_cast<HCURSOR>(&g_arrowMarker); }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = g_current;
    g_current = cursor;
    // A module without a window backend of its own (the storefront library inside the game) reaches
    // the process's cursor through its pointer source.
    if (platform::Backend* b = platform::currentBackend())
        b->setSystemCursorVisible(cursor != nullptr);
    else if (platform::PointerSource* p = platform::currentPointerSource())
        p->setSystemCursorVisible(cursor != nullptr);
    return previous;
}

HCURSOR GetCursor() { return g_current; }
