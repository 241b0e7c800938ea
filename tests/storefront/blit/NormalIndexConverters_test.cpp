// The "Normal" conversions into 8-bit palette indices: each pixel through the colour-to-index map
// when that map is built, and nothing drawn while it is not.
#include <gtest/gtest.h>

#include <random>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rect.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Surface;

// One conversion under test: the routine, the bytes per source pixel, the accessor for the shared
// colour-to-index map, the kind handed to Create, and whether the map is built before the draw.
struct Case {
    const char* name;
    ConverterRoutine routine;
    uint32_t sourceBytes;
    CPalette& (*map)();
    uint32_t kind;
    bool built;
};

// The map's index for one source pixel.
uint32_t MapIndex(const Case& c, uint32_t pixel)
{
    // Two-byte sources use the 16-bit pixel itself as the key. Three-byte sources take red, green
    // and blue from bits 16-23, 8-15 and 0-7 and pack them into a 5-5-5 key, so 0xFF8000 becomes
    // PackRgb555(255, 128, 0).
    const uint32_t key = c.sourceBytes == 2 ? pixel : PackRgb555(pixel >> 16, (pixel >> 8) & 255, pixel & 255);
    return c.map().table[key];
}

TEST(NormalIndexConverters, ThroughTheMapOrNotAtAll)
{
    const Case cases[] = {
        {"24 to 8 through the 5-5-5 map", &NormalRoutines::Rgb24ToIndex, 3, &Get555ToIndexMap, CPalette::kMap555, true},
        {"24 to 8 without a map", &NormalRoutines::Rgb24ToIndex, 3, &Get555ToIndexMap, CPalette::kMap555, false},
        {"16 to 8 through the 5-6-5 map", &NormalRoutines::Rgb565ToIndex, 2, &Get565ToIndexMap, CPalette::kMap565, true},
        {"16 to 8 without a map", &NormalRoutines::Rgb565ToIndex, 2, &Get565ToIndexMap, CPalette::kMap565, false},
    };
    std::mt19937 rng(148);
    for (const Case& c : cases) {
        CPalette& map = c.map();
        // The map is freed first so one built by an earlier case cannot leak into a "without a
        // map" case.
        map.Free();
        if (c.built) {
            map.Create(c.kind);
            // Every entry gets a random index, so a conversion that bypassed the map would almost
            // surely disagree with MapIndex.
            for (uint32_t i = 0; i < CPalette::SizeOfKind(c.kind); ++i)
                map.table[i] = static_cast<uint8_t>(rng());
        }
        Surface source(5, 4, c.sourceBytes), dest(6, 5, 1);
        source.Randomise(rng);
        dest.Randomise(rng);
        const Surface before = dest;
        // Source columns 1 to 3 of rows 0 to 2 land at (2, 1).
        const Rect sr{1, 0, 4, 3}, dr{2, 1, 5, 4};
        const PixelView sv = source.View(), dv = dest.View();
        c.routine(&sv, &sr, &dv, &dr, &NormalRegistry::Instance());
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x) {
                uint32_t want = before.pixels[y * 6 + x];
                // Only inside the destination rectangle (x 2 to 4, y 1 to 3), and only when the
                // map is built, is the mapped source pixel at (x - 1, y - 1) expected; dest (2, 1)
                // reads source (1, 0), the source rectangle's top-left. Every other byte must keep
                // its value from before.
                if (c.built && x >= 2 && x < 5 && y >= 1 && y < 4)
                    want = MapIndex(c, source.Get(x - 1, y - 1));
                ASSERT_EQ(dest.Get(x, y), want) << c.name << " at " << x << "," << y;
            }
        // The map is freed again so later cases and tests start with it unbuilt.
        map.Free();
    }
}

} // namespace
