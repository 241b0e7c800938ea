// Tables derived from the global palette that the blitters read: the 8-to-16 and 8-to-5-5-5 tables,
// the two shading tables (ShadeTable1 doubles as the 8-bit blend table) and the 5-5-5-to-index map.
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"

namespace {

// Index nearest to the mix (aWeight x colour a + (10 - aWeight) x colour b) / 10, rounded per channel.
void BuildShadeTable(CPalette& shade, CPalette& colours, uint32_t aWeight)
{
    shade.Create(CPalette::kShade);
    if (shade.table == nullptr)
        return;
    uint32_t bWeight = 10 - aWeight;
    for (uint32_t a = 0; a < 256; ++a) {
        uint32_t ar, ag, ab;
        colours.GetEntry(a, ar, ag, ab);
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t br, bg, bb;
            colours.GetEntry(b, br, bg, bb);
            uint32_t r = (ar * aWeight + br * bWeight + 5) / 10;
            uint32_t g = (ag * aWeight + bg * bWeight + 5) / 10;
            uint32_t bl = (ab * aWeight + bb * bWeight + 5) / 10;
            shade.table[a * 256 + b] = static_cast<uint8_t>(colours.FindNearest(r, g, bl, 0, 256));
        }
    }
}

void Build555Map(CPalette& map, CPalette& colours)
{
    map.Create(CPalette::kMap555);
    map.source = &colours;
    if (map.table == nullptr)
        return;
    for (uint32_t r = 0; r < 32; ++r)
        for (uint32_t g = 0; g < 32; ++g)
            for (uint32_t b = 0; b < 32; ++b)
                map.table[(r << 10) | (g << 5) | b] = static_cast<uint8_t>(colours.FindNearest(r * 8, g * 8, b * 8, 0, 256));
}

} // namespace

void RebuildGlobalPaletteTables()
{
    CPalette& global = GetGlobalPalette();
    bool hasColours = global.table != nullptr && global.kind == CPalette::kColours;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r, g, b;
        global.GetEntry(i, r, g, b);
        g_EightTo16[i] = hasColours ? PackRgb565(r, g, b) : 0;
        g_EightTo555[i] = hasColours ? PackRgb555(r, g, b) : 0;
    }
    if (!hasColours) {
        // Without colours the 8-bit blends and conversions have nothing to stand on: they skip.
        GetShadeTable0().Free();
        GetShadeTable1().Free();
        Get555ToIndexMap().Free();
        return;
    }
    BuildShadeTable(GetShadeTable0(), global, 4);
    BuildShadeTable(GetShadeTable1(), global, 2);
    Build555Map(Get555ToIndexMap(), global);
}
