// The library's one colour-table record: a colour table, a byte remap or a packed-colour-to-index map.
#pragma once

#include <cstdint>
#include <cstdlib>

class CPalette {
public:
    enum Kind : uint32_t {
        kNone = 0,
        kColours = 1,   // 256 entries of blue, green, red
        kRemap = 2,     // 256 bytes
        kQuads = 3,     // 1024 bytes, size only
        kShade = 4,     // 256 x 256 bytes, size only
        kMap555 = 5,    // index per 5-5-5 value
        kCache555 = 6,  // index per 5-5-5 value, 0 = not yet searched
        kMap565 = 7,    // index per 5-6-5 value
    };

    // The destructor and Free stay inline: the blitters own palettes of their own and only ever read
    // the table pointer, so they need nothing else of this type.
    CPalette() = default;
    ~CPalette() { Free(); }
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette& other);

    void Free()
    {
        std::free(table);
        table = nullptr;
    }

    static uint32_t SizeOfKind(uint32_t kind);
    // Makes this palette a table of the given kind; a new table holds the low byte of each offset.
    void Create(uint32_t kind);
    void SetEntry(uint32_t index, uint32_t red, uint32_t green, uint32_t blue);
    void GetEntry(uint32_t index, uint32_t& red, uint32_t& green, uint32_t& blue) const;
    uint32_t FindNearest(uint32_t red, uint32_t green, uint32_t blue, uint32_t first, uint32_t end);

    static void Build565ToIndexMap(CPalette& target, const CPalette& source);
    void BuildBrightnessRemap(const CPalette& source, int32_t factor, int32_t factor2, int32_t factor3,
                              uint32_t first, uint32_t end, uint32_t searchFirst, uint32_t searchEnd,
                              CPalette* searchPalette);

    uint8_t* table = nullptr;
    uint32_t kind = kNone;
    const CPalette* source = nullptr;
};

// Weighted squared distance of two colours: 30 red, 59 green, 11 blue.
uint32_t ColourDistance(uint32_t r1, uint32_t g1, uint32_t b1, uint32_t r2, uint32_t g2, uint32_t b2);

// Colour-space helpers on floats in 0..1; hue in degrees.
void RgbToHsl(float r, float g, float b, float& hue, float& saturation, float& lightness);
void HslToRgb(float hue, float saturation, float lightness, float& r, float& g, float& b);
void Clamp01(float& r, float& g, float& b);

// The built-in lookup palette that colours without the current palette search; empty in this system.
CPalette& GetDefaultPalette();
// Rebuilds the blitters' tables derived from the global palette (8-to-16 table, shade tables,
// 5-5-5 map); call after the global palette's table changes.
void RebuildGlobalPaletteTables();
