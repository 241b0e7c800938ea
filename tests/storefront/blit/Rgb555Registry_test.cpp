// The 5-5-5 registries: registrations, the conversion in both forms, and the saturating amounts.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/Rgb555Registry.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Surface;

// Each registry answers exactly three lookups: 8, 16 and 24-bit sources into a 16-bit destination
// with flag 0. A 32-bit source, flag 4 or a 24-bit destination gives nullptr, and the entry count
// is 3.
TEST(Rgb555Registry, RegistersThreePairsEach)
{
    using namespace Rgb555Routines;
    struct Case {
        const char* name;
        ConverterRegistry* registry;
        ConverterRoutine sixteen;
    };
    // The expected 16-bit routine of the 5-5-5 registry depends on UsesSimd, so it is chosen here
    // the same way. The additive and subtractive registries put their amount routines in that slot
    // and share the 8- and 24-bit routines.
    const Case cases[] = {
        {"5-5-5", &Rgb555Registry::Instance(), Rgb555Registry::Instance().UsesSimd() ? &Rgb565To555Simd : &Rgb565To555},
        {"additive", &AdditiveRegistry::Instance(), &AddAmount},
        {"subtractive", &SubtractiveRegistry::Instance(), &SubtractAmount},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.registry->Lookup(8, 0, 16, 0), &Index8To555) << c.name;
        EXPECT_EQ(c.registry->Lookup(16, 0, 16, 0), c.sixteen) << c.name;
        EXPECT_EQ(c.registry->Lookup(24, 0, 16, 0), &Rgb24To555) << c.name;
        EXPECT_EQ(c.registry->Lookup(32, 0, 16, 0), nullptr) << c.name;
        EXPECT_EQ(c.registry->Lookup(16, 4, 16, 0), nullptr) << c.name;
        EXPECT_EQ(c.registry->Lookup(16, 0, 24, 0), nullptr) << c.name;
        EXPECT_EQ(c.registry->GetEntryCount(), 3u) << c.name;
    }
}

// Red and blue keep their five bits and green drops its lowest bit. 0x07E0 (green 63) gives 0x03E0
// (green 31), green 1 gives 0, and red 0xF800 moves down one bit to 0x7C00.
TEST(Rgb555Registry, PixelConversion)
{
    struct Case {
        const char* name;
        uint32_t in, out;
    };
    const Case cases[] = {
        {"white", 0xFFFF, 0x7FFF},
        {"full green", 0x07E0, 0x03E0},
        {"green 1 truncates to 0", 0x0020, 0x0000},
        {"full red", 0xF800, 0x7C00},
        {"full blue", 0x001F, 0x001F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rgb565To555Pixel(c.in), c.out) << c.name;
}

// Every alignment and length: each pixel converted exactly once, nothing written past the row.
TEST(Rgb555Registry, RowFormsConvertEveryPixelOnceAtAnyAlignment)
{
    std::mt19937 rng(21);
    using Row = void (*)(uint8_t*, const uint8_t*, uint32_t);
    const struct {
        const char* name;
        Row row;
    } forms[] = {{"plain", &Rgb555Routines::Convert565To555RowPlain}, {"SSE2", &Rgb555Routines::Convert565To555RowSse2}};
    // Offsets 0 and 2 shift both pointers by one pixel to change the alignment. Counts 0 to 36
    // cover the empty row and lengths below and above the vector widths.
    for (const auto& form : forms)
        for (uint32_t offset = 0; offset < 4; offset += 2)
            for (uint32_t count = 0; count < 37; ++count) {
                // The destination is filled with 0xA5, with two bytes plus the offset before the
                // row and room after it, so any stray write shows. The source has four spare bytes
                // so an offset of 2 stays in bounds.
                std::vector<uint8_t> source(2 * count + 4), dest(2 * count + 8, 0xA5);
                for (auto& b : source)
                    b = static_cast<uint8_t>(rng());
                form.row(dest.data() + 2 + offset, source.data() + offset, count);
                for (uint32_t i = 0; i < 2 + offset; ++i)
                    ASSERT_EQ(dest[i], 0xA5) << form.name << " before the row, count " << count;
                for (uint32_t k = 0; k < count; ++k) {
                    // Pixels are read little-endian, low byte first, matching how the rows are
                    // stored.
                    uint32_t s = source[offset + 2 * k] | (source[offset + 2 * k + 1] << 8);
                    uint32_t d = dest[2 + offset + 2 * k] | (dest[2 + offset + 2 * k + 1] << 8);
                    ASSERT_EQ(d, Rgb565To555Pixel(s)) << form.name << " count " << count << " pixel " << k;
                }
                for (size_t i = 2 + offset + 2 * count; i < dest.size(); ++i)
                    ASSERT_EQ(dest[i], 0xA5) << form.name << " after the row, count " << count;
            }
}

// Extracts one 5-bit channel: shift 0 is blue and shift 10 is red in 5-5-5.
uint32_t Channel(uint32_t p, uint32_t shift) { return (p >> shift) & 31; }

TEST(Rgb555Registry, AmountsSaturatePerChannel)
{
    struct Case {
        const char* name;
        bool add;
        uint32_t amount;
        uint32_t in565;
        uint32_t expected555;
    };
    // In "add 3 to 1, 2, 4", 5-6-5 green 4 halves to 5-bit 2, so red 1, green 2 and blue 4 become
    // 4, 5 and 7. In "amount above 32", adding the held 32 to 0 saturates every channel at 31,
    // giving 0x7FFF.
    const Case cases[] = {
        {"add 5 to 30 gives 31", true, 5, (30u << 11) | (60u << 5) | 30u, (31u << 10) | (31u << 5) | 31u},
        {"subtract 5 from 3 gives 0", false, 5, (3u << 11) | (6u << 5) | 3u, 0},
        {"add 0 is the plain conversion", true, 0, 0xABCD, Rgb565To555Pixel(0xABCD)},
        {"subtract 0 is the plain conversion", false, 0, 0xABCD, Rgb565To555Pixel(0xABCD)},
        {"add 3 to 1, 2, 4", true, 3, (1u << 11) | (4u << 5) | 4u, (4u << 10) | (5u << 5) | 7u},
        {"amount above 32 is held at 32", true, 200, 0, 0x7FFF},
    };
    for (const Case& c : cases) {
        Surface source(3, 2, 2), dest(3, 2, 2);
        for (uint32_t i = 0; i < 6; ++i)
            source.Set(i % 3, i / 3, c.in565);
        if (c.add)
            SetAdditiveAmount(c.amount);
        else
            SetSubtractiveAmount(c.amount);
        // Both arms are cast to the base class so the conditional has one type.
        ConverterRegistry& r = c.add ? static_cast<ConverterRegistry&>(AdditiveRegistry::Instance())
                                     : static_cast<ConverterRegistry&>(SubtractiveRegistry::Instance());
        const Rect rect{0, 0, 3, 2};
        const PixelView sv = source.View(), dv = dest.View();
        // SelectFor picks the routine from the two views' formats, so this covers the lookup path;
        // the sweep below calls the routines directly.
        r.SelectFor(&sv, &dv)(&sv, &rect, &dv, &rect, &r);
        for (uint32_t i = 0; i < 6; ++i)
            ASSERT_EQ(dest.Get(i % 3, i / 3), c.expected555) << c.name;
    }
    // The amounts are shared settings, so they are reset before the sweep and again at the end so
    // no later case or test inherits them.
    SetAdditiveAmount(0);
    SetSubtractiveAmount(0);
    // Every channel value and amount against the closed form.
    for (uint32_t amount = 0; amount <= 32; ++amount)
        for (uint32_t v = 0; v < 32; ++v) {
            Surface source(1, 1, 2), dest(1, 1, 2);
            // Green is written as v << 6, the 6-bit value 2v, which the conversion's dropped low
            // bit turns back into v. All three channels therefore start equal.
            source.Set(0, 0, (v << 11) | (v << 6) | v);
            const Rect rect{0, 0, 1, 1};
            const PixelView sv = source.View(), dv = dest.View();
            SetAdditiveAmount(amount);
            Rgb555Routines::AddAmount(&sv, &rect, &dv, &rect, &AdditiveRegistry::Instance());
            // The closed forms are min(v + amount, 31) for add and max(v - amount, 0) for
            // subtract; for example, v 30 plus amount 5 gives 31.
            uint32_t up = v + amount > 31 ? 31 : v + amount;
            ASSERT_EQ(dest.Get(0, 0), (up << 10) | (up << 5) | up) << "add " << amount << " to " << v;
            // The subtraction overwrites the same destination pixel, so the add result must be
            // checked before it.
            SetSubtractiveAmount(amount);
            Rgb555Routines::SubtractAmount(&sv, &rect, &dv, &rect, &SubtractiveRegistry::Instance());
            uint32_t down = v < amount ? 0 : v - amount;
            ASSERT_EQ(Channel(dest.Get(0, 0), 0), down) << "subtract " << amount << " from " << v;
            ASSERT_EQ(Channel(dest.Get(0, 0), 10), down) << "subtract " << amount << " from " << v;
        }
    SetAdditiveAmount(0);
    SetSubtractiveAmount(0);
}

TEST(Rgb555Registry, IndexAndWideSources)
{
    CPalette& global = GetGlobalPalette();
    // Entry i holds red i, green 255 - i and blue 3i mod 256. The tables are rebuilt after the
    // entries change, and again after Free at the end.
    global.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        global.SetEntry(i, i, 255 - i, (i * 3) & 255);
    RebuildGlobalPaletteTables();
    Surface index(4, 1, 1), wide(2, 1, 3), dest(4, 1, 2);
    for (uint32_t x = 0; x < 4; ++x)
        index.Set(x, 0, x * 60);
    const Rect r4{0, 0, 4, 1};
    PixelView iv = index.View(), dv = dest.View();
    Rgb555Routines::Index8To555(&iv, &r4, &dv, &r4, &Rgb555Registry::Instance());
    for (uint32_t x = 0; x < 4; ++x) {
        uint32_t i = x * 60;
        EXPECT_EQ(dest.Get(x, 0), PackRgb555(i, 255 - i, (i * 3) & 255)) << "index " << i;
    }
    const uint8_t bytes[6] = {10, 20, 255, 0, 4, 3};  // blue, green, red
    std::copy(bytes, bytes + 6, wide.pixels.begin());
    const Rect r2{0, 0, 2, 1};
    PixelView wv = wide.View();
    Rgb555Routines::Rgb24To555(&wv, &r2, &dv, &r2, &Rgb555Registry::Instance());
    // The first three bytes 10, 20, 255 are blue, green and red, so the pixel packs as (255, 20,
    // 10); the second pixel 0, 4, 3 packs as (3, 4, 0).
    EXPECT_EQ(dest.Get(0, 0), PackRgb555(255, 20, 10));
    EXPECT_EQ(dest.Get(1, 0), PackRgb555(3, 4, 0));
    global.Free();
    RebuildGlobalPaletteTables();
}

} // namespace
