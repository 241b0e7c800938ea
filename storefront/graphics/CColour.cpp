// Colour value setters and the cached palette-index lookup.
#include "storefront/graphics/CColour.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"

// Goes through SetRgba, so a colour built this way has its palette index looked up in the default
// palette.
CColour::CColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { SetRgba(r, g, b, a); }

// Keeps only the low byte of each argument, in both the 32-bit and 24-bit fields. Flags are left
// as they stand; SetRgba and SetRgbaForCurrentPalette set the palette bit afterwards.
void CColour::SetRgbaRaw(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    red = red24 = static_cast<uint8_t>(r);
    green = green24 = static_cast<uint8_t>(g);
    blue = blue24 = static_cast<uint8_t>(b);
    alpha = static_cast<uint8_t>(a);
    // Masking gives the same bytes as the casts above: r = 300 packs as 44 (300 & 255).
    value565 = static_cast<uint16_t>(PackRgb565(r & 255, g & 255, b & 255));
}

void CColour::SetRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    SetRgbaRaw(r, g, b, a);
    flags |= kDefaultPalette;
}

void CColour::SetRgbaForCurrentPalette(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    SetRgbaRaw(r, g, b, a);
    flags &= static_cast<uint8_t>(~kDefaultPalette);
}

void CColour::SetOpaqueBlack()
{
    red = green = blue = 0;
    alpha = 255;
    red24 = green24 = blue24 = 0;
    value565 = 0;
    paletteIndex = 0;
}

// Only the low byte selects the entry: index 260 reads entry 4. SetRgba marks the default palette,
// and the stored index is flagged valid, so IndexForDrawing returns it without searching.
void CColour::SetFromPaletteIndex(uint32_t index)
{
    uint32_t r, g, b;
    GetGlobalPalette().GetEntry(index & 255, r, g, b);
    SetRgba(r, g, b, 255);
    paletteIndex = static_cast<uint16_t>(index & 255);
    flags |= kIndexValid;
}

uint8_t CColour::GetPaletteIndex()
{
    CPalette& global = GetGlobalPalette();
    uint32_t index;
    // The current palette is searched only for colours set through SetRgbaForCurrentPalette, and
    // only while it has a table; every other case searches the default palette.
    if (!(flags & kDefaultPalette) && global.table != nullptr)
        index = global.FindNearest(red24, green24, blue24, 1, 256);
    else
        index = GetDefaultPalette().FindNearest(red24, green24, blue24, 0, 256);
    paletteIndex = static_cast<uint16_t>(index & 255);
    flags |= kIndexValid;
    return static_cast<uint8_t>(paletteIndex);
}

// A function-local static, built on the first call and shared by every later caller.
const CColour& OpaqueBlack()
{
    static const CColour colour(0, 0, 0, 255);
    return colour;
}

const CColour& OpaqueWhite()
{
    static const CColour colour(255, 255, 255, 255);
    return colour;
}

const CColour& TransparentBlack()
{
    static const CColour colour(0, 0, 0, 0);
    return colour;
}
