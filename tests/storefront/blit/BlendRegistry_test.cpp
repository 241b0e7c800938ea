// The blend registries: registrations, amplify arithmetic, palette-table blends, five-level planes and
// the amplify decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/TransparentMaskRegistry.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Cell;
using blittest::Plane;
using blittest::Surface;

// Both blend singletons share one table of routines. The amplify registry differs only for the
// 8-bit run-length and 16-bit two-plane sources. A pair that was never registered looks up to
// null.
TEST(BlendRegistry, RegistersItsPairsInOrder)
{
    struct Case {
        const char* name;
        // The four lookup key values, in the order Lookup takes them.
        uint32_t sb, sf, db, df;
        ConverterRoutine blend, amplify;
    };
    BlendRegistry& b = BlendRegistry::BlackBias();
    AmplifyBlendRegistry& a = AmplifyBlendRegistry::Instance();
    using namespace BlendRoutines;
    // The 16-to-16 blend depends on the registry's SIMD switch; without SIMD it is the plain copy
    // routine, which the rounding test below uses as the plain blend.
    const ConverterRoutine blend16 = b.UsesSimd() ? &RoundingBlend16 : &NormalRoutines::Copy16To16;
    const Case cases[] = {
        {"8 to 8", 8, 0, 8, 0, &PaletteTableBlend8, &PaletteTableBlend8},
        {"16 to 16", 16, 0, 16, 0, blend16, blend16},
        {"24 to 24", 24, 0, 24, 0, &NormalRoutines::Copy24To24, &NormalRoutines::Copy24To24},
        {"32 to 24", 32, 0, 24, 0, &NormalRoutines::Rgb32To24, &NormalRoutines::Rgb32To24},
        {"32 to 32", 32, 0, 32, 0, &NormalRoutines::Copy32To32, &NormalRoutines::Copy32To32},
        {"8 run-length", 8, 2, 8, 0, &FiveLevel8, &FiveLevel8Amplify},
        {"16 two-plane", 16, 4, 16, 0,
         NormalRoutines::RunLength16To16For(b.UsesSimd()),
         a.UsesSimd() ? &Amplify16Simd : &Amplify16},
        {"24 two-plane", 24, 4, 24, 0, &TransparentMaskRoutines::RunLength24To24,
         &TransparentMaskRoutines::RunLength24To24},
        {"8 to 16 unregistered", 8, 0, 16, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // TestLight must resolve every key to the same routine as BlackBias.
        EXPECT_EQ(b.Lookup(c.sb, c.sf, c.db, c.df), c.blend) << c.name;
        EXPECT_EQ(BlendRegistry::TestLight().Lookup(c.sb, c.sf, c.db, c.df), c.blend) << c.name;
        EXPECT_EQ(a.Lookup(c.sb, c.sf, c.db, c.df), c.amplify) << c.name;
    }
    // Eight of the nine cases are registered; the 8-to-16 row is not.
    EXPECT_EQ(b.GetEntryCount(), 8u);
    EXPECT_EQ(a.GetEntryCount(), 8u);
}

// An independent per-channel reference of the amplify step.
uint32_t AmplifyChannel(uint32_t x, uint32_t y)
{
    // x + x·y/31, rounded and clamped at 31. The float constant is widened so that it matches the
    // single-precision factor. For example, 16 by 16 gives 16 + 8.26 + 0.5, which truncates to 24.
    double a = x + x * y * static_cast<double>(0.032258064f) + 0.5;
    return a >= 31.0 ? 31u : static_cast<uint32_t>(a);
}

TEST(BlendRegistry, AmplifyStepPerChannel)
{
    struct Case {
        const char* name;
        uint32_t d, s, expected;
    };
    // 0xFFDF is 31, 62, 31: green is handled at five bits, so its low bit comes out clear, and a
    // lone low green bit vanishes.
    const Case cases[] = {
        {"black stays black", 0x0000, 0xFFFF, 0x0000},
        {"16 by 16 gives 24", (16u << 11) | (32u << 5) | 16u, (16u << 11) | (32u << 5) | 16u,
         (24u << 11) | (48u << 5) | 24u},
        {"31 by 31 gives 31", 0xFFFF, 0xFFFF, 0xFFDF},
        {"a black source keeps the destination", (5u << 11) | (20u << 5) | 9u, 0, (5u << 11) | (20u << 5) | 9u},
        {"green's lowest bit is dropped", 1u << 5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Amplify565(c.d, c.s), c.expected) << c.name;
    for (uint32_t x = 0; x < 32; ++x)
        for (uint32_t y = 0; y < 32; ++y) {
            // Green is placed with x << 6, so its 6-bit value is 2x with a clear low bit, and all
            // three channels carry the same 5-bit x.
            uint32_t d = (x << 11) | (x << 6) | x, s = (y << 11) | (y << 6) | y;
            uint32_t a = AmplifyChannel(x, y);
            ASSERT_EQ(Amplify565(d, s), (a << 11) | (a << 6) | a) << x << " by " << y;
        }
}

// A 256 x 256 table whose entries tell source and destination apart.
void FillShade(CPalette& palette)
{
    // Entry [s·256 + d] is s·7 + d·3 + 1, taken mod 256. The row is the source and the column is
    // the destination, so a swapped lookup gives a different value.
    palette.Create(CPalette::kShade);
    for (uint32_t s = 0; s < 256; ++s)
        for (uint32_t d = 0; d < 256; ++d)
            palette.table[s * 256 + d] = static_cast<uint8_t>(s * 7 + d * 3 + 1);
}

// Only a 256 x 256 shade table is used as a lookup. A colour table or no table leaves every
// destination byte as it was.
TEST(BlendRegistry, PaletteTableBlendReadsOnlyAWholeTable)
{
    struct Case {
        const char* name;
        uint32_t kind;  // the registry palette's kind; 0 = none
        bool drawn;
    };
    const Case cases[] = {
        {"256 x 256 table", CPalette::kShade, true},
        {"a 768-byte colour table is not a lookup", CPalette::kColours, false},
        {"no table", 0, false},
    };
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        BlendRegistry registry;
        if (c.kind == CPalette::kShade)
            FillShade(registry.GetPalette());
        else if (c.kind != 0)
            registry.GetPalette().Create(c.kind);
        Surface source(5, 4, 1), dest(5, 4, 1);
        source.Randomise(rng);
        dest.Randomise(rng);
        Surface before = dest;
        const Rect r{0, 0, 5, 4};
        const PixelView sv = source.View(), dv = dest.View();
        BlendRoutines::PaletteTableBlend8(&sv, &r, &dv, &r, &registry);
        for (uint32_t i = 0; i < 20; ++i) {
            // The wrap to 8 bits matches the byte stored by FillShade.
            uint8_t expected = c.drawn ? static_cast<uint8_t>(source.pixels[i] * 7 + before.pixels[i] * 3 + 1) : before.pixels[i];
            ASSERT_EQ(dest.pixels[i], expected) << c.name << " pixel " << i;
        }
        // The global table pointer must be null after the call in every case, including the ones
        // that drew nothing.
        EXPECT_EQ(g_RegistryPaletteTable, nullptr) << c.name;
    }
}

// The alpha sets the plane shift, and 5 − shift planes are drawn. For example, 1.0 gives shift 0,
// 0.1 gives 4 and 0.45 gives 2.
TEST(BlendRegistry, FiveLevelDecoderPlacesPlanesByTheShift)
{
    struct Case {
        const char* name;
        float alpha;
        uint32_t planesDrawn;  // planes 0 .. planesDrawn - 1
    };
    const Case cases[] = {
        {"full strength: all five planes", 1.0f, 5},
        {"shift 4: plane 0 only", 0.1f, 1},
        {"shift 2: planes 0 to 2", 0.45f, 3},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        BlendRegistry registry;
        FillShade(registry.GetPalette());
        registry.SetAlpha(c.alpha);
        ASSERT_EQ(registry.GetPlaneShift(), 5 - c.planesDrawn) << c.name;
        std::vector<std::vector<std::vector<Cell>>> cells;
        std::vector<Plane> planes;
        for (int p = 0; p < 5; ++p)
            cells.push_back(blittest::RandomCells(rng, 9, 4, 0xFF, false));
        for (int p = 0; p < 5; ++p)
            planes.emplace_back(cells[p], 1);
        // Plane 0 is the view's main data; planes 1 to 4 go into run blocks 3 down to 0.
        PixelView sv(planes[0].codes.data(), planes[0].rows.data(), 9, PixelFormat::kDepth8 | PixelFormat::kRunLength8);
        for (uint32_t j = 1; j < 5; ++j)
            sv.SetRunBlock(4 - j, planes[j].codes.data(), planes[j].rows.data());
        Surface dest(9, 4, 1);
        dest.Randomise(rng);
        Surface expected = dest;
        // The reference blends planes in order from 0 upward, each over the result of the ones
        // before it, and only where a cell is present.
        for (uint32_t p = 0; p < c.planesDrawn; ++p)
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 9; ++x)
                    if (cells[p][y][x].present)
                        *expected.At(x, y) = static_cast<uint8_t>(cells[p][y][x].value * 7 + *expected.At(x, y) * 3 + 1);
        const Rect r{0, 0, 9, 4};
        const PixelView dv = dest.View();
        BlendRoutines::FiveLevel8(&sv, &r, &dv, &r, &registry);
        EXPECT_EQ(dest.pixels, expected.pixels) << c.name;
    }
}

// With identical shade tables, the routine each singleton selects must give identical pixels.
TEST(BlendRegistry, BlackBiasAndTestLightAgree)
{
    std::mt19937 rng(9);
    Surface source(6, 3, 1), a(6, 3, 1);
    source.Randomise(rng);
    a.Randomise(rng);
    Surface b = a;
    FillShade(BlendRegistry::BlackBias().GetPalette());
    FillShade(BlendRegistry::TestLight().GetPalette());
    const Rect r{0, 0, 6, 3};
    const PixelView sv = source.View(), av = a.View(), bv = b.View();
    // SelectFor returns the routine, which is then called with the same singleton as its registry.
    BlendRegistry::BlackBias().SelectFor(&sv, &av)(&sv, &r, &av, &r, &BlendRegistry::BlackBias());
    BlendRegistry::TestLight().SelectFor(&sv, &bv)(&sv, &r, &bv, &r, &BlendRegistry::TestLight());
    EXPECT_EQ(a.pixels, b.pixels);
    // The palettes are freed because the singletons outlive this test.
    BlendRegistry::BlackBias().GetPalette().Free();
    BlendRegistry::TestLight().GetPalette().Free();
}

// Largest per-channel distance between two 5-6-5 pixels, red and blue at five bits and green at
// six.
int32_t MaxChannelDifference(uint32_t a, uint32_t b)
{
    int32_t r = std::abs(static_cast<int32_t>(a >> 11) - static_cast<int32_t>(b >> 11));
    int32_t g = std::abs(static_cast<int32_t>((a >> 5) & 63) - static_cast<int32_t>((b >> 5) & 63));
    int32_t bl = std::abs(static_cast<int32_t>(a & 31) - static_cast<int32_t>(b & 31));
    return std::max(r, std::max(g, bl));
}

// The opaque plane is the main data, the edge codes go in run block 3 and their coverage bytes in
// run block 2. The reference amplifies at alpha 1 and otherwise blends with the alpha weight; any
// edge cell then forces 0xFFFF, whatever its coverage.
TEST(BlendRegistry, AmplifyDecoderAgainstPerPixelReference)
{
    struct Case {
        const char* name;
        float alpha;
        bool simd;
        Rect sr, dr;
    };
    // The clipped case maps source (2, 1)–(19, 5) onto destination (1, 0)–(18, 4). Both are 17 x
    // 4, and the pixels outside stay as they were.
    const Case cases[] = {
        {"plain at 1.0", 1.0f, false, {0, 0, 21, 5}, {0, 0, 21, 5}},
        {"SIMD at 1.0 clipped", 1.0f, true, {2, 1, 19, 5}, {1, 0, 18, 4}},
        {"plain at 0.5", 0.5f, false, {0, 0, 21, 5}, {0, 0, 21, 5}},
        {"SIMD at 0.5", 0.5f, true, {0, 0, 21, 5}, {0, 0, 21, 5}},
    };
    std::mt19937 rng(13);
    for (const Case& c : cases) {
        const auto opaque = blittest::RandomCells(rng, 21, 5, 0xFFFF, false);
        const auto edge = blittest::RandomCells(rng, 21, 5, 0xFFFF, true);
        Plane op(opaque, 2), ed(edge, 2);
        PixelView sv(op.codes.data(), op.rows.data(), 21, PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
        sv.SetRunBlock(3, ed.codes.data(), ed.rows.data());
        sv.SetRunBlock(2, ed.coverage.data(), ed.coverageRows.data());
        Surface dest(21, 5, 2);
        dest.Randomise(rng);
        Surface expected = dest;
        AmplifyBlendRegistry registry;
        registry.SetAlpha(c.alpha);
        // An alpha row's entry 255 equals its level, so w is the registry's 0–255 alpha level; for
        // example, 0.5 gives 128.
        const uint32_t w = GetAlphaRow(static_cast<uint32_t>(registry.GetAlpha255()))[255] & 255;
        for (int32_t y = c.dr.y1; y < c.dr.y2; ++y)
            for (int32_t x = c.dr.x1; x < c.dr.x2; ++x) {
                // Each destination pixel is mapped back to the source by the offset between the
                // two rectangles.
                const uint32_t sx = static_cast<uint32_t>(x - c.dr.x1 + c.sr.x1);
                const uint32_t sy = static_cast<uint32_t>(y - c.dr.y1 + c.sr.y1);
                uint32_t d = expected.Get(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                if (opaque[sy][sx].present)
                    d = c.alpha == 1.0f ? Amplify565(d, opaque[sy][sx].value) : Blend565Plain(opaque[sy][sx].value, d, w);
                if (edge[sy][sx].present)
                    d = 0xFFFF;
                expected.Set(static_cast<uint32_t>(x), static_cast<uint32_t>(y), d);
            }
        const PixelView dv = dest.View();
        (c.simd ? BlendRoutines::Amplify16Simd : BlendRoutines::Amplify16)(&sv, &c.sr, &dv, &c.dr, &registry);
        // The whole 21 x 5 destination is compared, so writes outside the clip would also fail the
        // test.
        for (uint32_t i = 0; i < 21 * 5; ++i) {
            uint32_t got = dest.Get(i % 21, i / 21), want = expected.Get(i % 21, i / 21);
            // Only the SIMD decoder's blend rounds; it stays within 2 steps of the plain one.
            if (c.simd && c.alpha != 1.0f)
                ASSERT_LE(MaxChannelDifference(got, want), 2) << c.name << " pixel " << i;
            else
                ASSERT_EQ(got, want) << c.name << " pixel " << i;
        }
    }
}

// At alpha 1 the rounding blend must equal the plain routine exactly; at lower alphas every
// channel of all 13 x 3 pixels stays within 2.
TEST(BlendRegistry, RoundingBlendStaysWithinTwoStepsOfThePlainBlend)
{
    std::mt19937 rng(17);
    for (float alpha : {1.0f, 0.6f, 0.25f}) {
        Surface source(13, 3, 2), plain(13, 3, 2);
        source.Randomise(rng);
        plain.Randomise(rng);
        Surface rounded = plain;
        BlendRegistry registry;
        registry.SetAlpha(alpha);
        const Rect r{0, 0, 13, 3};
        const PixelView sv = source.View(), pv = plain.View(), rv = rounded.View();
        // Both routines start from the same destination pixels and source.
        NormalRoutines::Copy16To16(&sv, &r, &pv, &r, &registry);
        BlendRoutines::RoundingBlend16(&sv, &r, &rv, &r, &registry);
        for (uint32_t i = 0; i < 39; ++i) {
            uint32_t a = plain.Get(i % 13, i / 13), b = rounded.Get(i % 13, i / 13);
            if (alpha == 1.0f)
                ASSERT_EQ(a, b) << "alpha 1 pixel " << i;
            else
                ASSERT_LE(MaxChannelDifference(a, b), 2) << "alpha " << alpha << " pixel " << i;
        }
    }
}

} // namespace
