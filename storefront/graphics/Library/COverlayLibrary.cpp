// The overlay library instance and its lookup by name.
#include "storefront/graphics/Library/COverlayLibrary.h"

COverlayLibrary& GetOverlayLibrary()
{
    static COverlayLibrary library;
    return library;
}

CFrameOverlayOptions* COverlayLibrary::GetOverlaysByName(const char* name)
{
    const int32_t index = FindIndexByName(CRefString(name), -1);
    return index >= 0 ? GetOverlaysByIndex(static_cast<uint32_t>(index)) : nullptr;
}
