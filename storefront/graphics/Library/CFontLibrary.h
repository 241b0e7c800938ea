// The library of named fonts: one ".font.txt" object file per font below "Resources".
#pragma once

#include <cstdint>

#include "storefront/graphics/Font/CFont.h"
#include "storefront/object/CResourceList.h"

class CFontLibrary : public CResourceList<CFont> {
public:
    CFontLibrary() : CResourceList<CFont>("font.txt", "Fonts") {}
    // A bad index selects entry 0; null for an empty library or a file that did not read.
    CFont* GetFontByIndex(uint32_t index) { return GetRecord(index); }
    // Null when no font has that name.
    CFont* GetFontByName(const char* name);
    // Makes preview handles (CFontItemCursor) over its entries.
    CursorFactory GetCursorFactory() const override;
};

// The process-wide font library, made on first use.
CFontLibrary& GetFontLibrary();
