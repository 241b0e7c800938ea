// Fatal data errors of the graphics layer, with a hook for tests and fuzzers.
#include "storefront/graphics/GraphicsFatal.h"

#include <cstdio>
#include <cstdlib>

#include "storefront/core/os/OsMessageBox.h"

namespace {
GraphicsFatalHook s_hook = nullptr;
}

void SetGraphicsFatalHook(GraphicsFatalHook hook) { s_hook = hook; }

void GraphicsFatal(const char* caption, const char* text, int exitCode)
{
    if (s_hook != nullptr) {
        s_hook(caption, text, exitCode);
        return;
    }
    ShowMessageBox(caption, text);
    std::fflush(nullptr);
    std::exit(exitCode);
}
