// A colour in every form a frame may need: 32-bit and 24-bit pixel bytes, 5-6-5 and a palette index.
#pragma once

#include <cstdint>

class CColour {
public:
    enum Flags : uint8_t {
        kIndexValid = 1,      // paletteIndex holds the looked-up index
        kDefaultPalette = 2,  // look the index up in the default palette, not the current one
    };

    CColour() = default;
    CColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

    void SetRgbaRaw(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    void SetRgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    void SetRgbaForCurrentPalette(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    void SetOpaqueBlack();
    void SetFromPaletteIndex(uint32_t index);
    // Always searches, and caches the answer.
    uint8_t GetPaletteIndex();
    // The index the 8-bit drawing paths use: the cached one when valid, else a search.
    uint8_t IndexForDrawing() { return (flags & kIndexValid) ? static_cast<uint8_t>(paletteIndex) : GetPaletteIndex(); }

    uint32_t Red() const { return red; }
    uint32_t Green() const { return green; }
    uint32_t Blue() const { return blue; }
    uint32_t Alpha() const { return alpha; }
    uint32_t Value565() const { return value565; }
    // The 32-bit pixel, little-endian 0xAARRGGBB.
    uint32_t Pixel32() const { return blue | (green << 8) | (red << 16) | (static_cast<uint32_t>(alpha) << 24); }

    uint8_t blue = 0, green = 0, red = 0, alpha = 0;
    uint8_t blue24 = 0, green24 = 0, red24 = 0;
    uint16_t value565 = 0;
    uint16_t paletteIndex = 0;
    uint8_t flags = 0;
};

// Shared constants, set at start-up.
const CColour& OpaqueBlack();
const CColour& OpaqueWhite();
const CColour& TransparentBlack();
