// Pictures named without a frame library, answered from the library's frame library.
#include "storefront/frontend/MenuToolkitGraphics.h"

#include <memory>

#include "storefront/graphics/Library/CFrameLibrary.h"

namespace {

std::unique_ptr<MenuToolkitGraphics> g_menuGraphics;

}  // namespace

CFrameInterface* MenuToolkitGraphics::LibraryFrame(CFrameLibrary* library, const char* name) {
    // Windows and forms that name no library mean the library's one frame library.
    return m_toolkit.LibraryFrame(library ? library : &GetFrameLibrary(), name);
}

CFrameInterface* MenuToolkitGraphics::LibraryFrameOrFirst(CFrameLibrary* library, const char* name) {
    CFrameLibrary& frames = library ? *library : GetFrameLibrary();
    const bool known = name && frames.FindIndexByName(CRefString(name), -1) >= 0;
    // Only an empty library leaves the name without a frame.
    return known ? m_toolkit.LibraryFrame(&frames, name) : frames.GetFrameByIndex(0);
}

void UseMenuToolkitGraphics() {
    if (!g_menuGraphics) {
        SetToolkitGraphics(nullptr);
        g_menuGraphics = std::make_unique<MenuToolkitGraphics>(GetToolkitGraphics());
    }
    SetToolkitGraphics(g_menuGraphics.get());
}

void DropMenuToolkitGraphics() {
    SetToolkitGraphics(nullptr);
    g_menuGraphics.reset();
}
