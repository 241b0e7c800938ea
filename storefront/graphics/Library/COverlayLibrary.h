// The library of text-overlay sets: one ".FOO" object file per set below "Resources".
#pragma once

#include <cstdint>

#include "storefront/graphics/Overlay/CFrameOverlayOptions.h"
#include "storefront/object/CResourceList.h"

class COverlayLibrary : public CResourceList<CFrameOverlayOptions> {
public:
    COverlayLibrary() : CResourceList<CFrameOverlayOptions>("FOO", "Overlays") {}
    // A bad index selects entry 0; null for an empty library or a file that did not read.
    CFrameOverlayOptions* GetOverlaysByIndex(uint32_t index) { return GetRecord(index); }
    // Null when no set has that name.
    CFrameOverlayOptions* GetOverlaysByName(const char* name);
};

// The process-wide overlay library, made on first use.
COverlayLibrary& GetOverlayLibrary();
