// Every "Normal" converter against a per-pixel reference written from the conversion rules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "tests/storefront/graphics/GraphicsFixture.h"
#include "tests/storefront/graphics/RunLengthFixture.h"
#include "storefront/blit/Blend565.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"

namespace {

// Assembles a little-endian pixel of 1 to 4 bytes: the bytes 34 12 with a count of 2 give 0x1234.
// The reference rules and the checks both compare pixels as these raw values.
uint32_t Read(const uint8_t* p, uint32_t bytes)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Widens a 5-6-5 value through the library's tables into the 24/32-bit layout: the low 5 bits go
// to byte 0, the middle 6 bits to byte 1, the top 5 bits to byte 2, and alphaByte fills byte 3.
uint32_t Expand565(uint32_t s, uint32_t alphaByte)
{
    return kFiveToEight[s & 31] | (kSixToEight[(s >> 5) & 63] << 8) | (kFiveToEight[s >> 11] << 16) | (alphaByte << 24);
}

// Blends the three low channels as d + (s - d) x w / divisor. Signed division truncates toward
// zero, so both directions round alike: s 200, d 100, w 128 over 255 gives 150, and s 100, d 200
// also gives 150. The top byte of the result is always zero.
uint32_t Mix(uint32_t s, uint32_t d, uint32_t w, uint32_t divisor)
{
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        int32_t sc = (s >> (8 * i)) & 255, dc = (d >> (8 * i)) & 255;
        out |= static_cast<uint32_t>(dc + (sc - dc) * static_cast<int32_t>(w) / static_cast<int32_t>(divisor)) << (8 * i);
    }
    return out;
}

class NormalConverters : public ::testing::Test {
protected:
    // Fills every global table the converters read with values from a fixed seed, so each run
    // draws and predicts the same bytes; the reference rules read these same tables rather than a
    // real colour mapping.
    void SetUp() override
    {
        std::mt19937 rng(2024);
        // Entries are masked to 16 bits because the rules compare them directly with 16-bit
        // destination pixels.
        for (auto& e : g_EightTo16)
            e = rng() & 0xFFFF;
        Get565ToIndexMap().Create(CPalette::kMap565);
        Get555ToIndexMap().Create(CPalette::kMap555);
        GetShadeTable1().Create(CPalette::kShade);
        GetShadeTable0().Create(CPalette::kShade);
        for (CPalette* p : {&Get565ToIndexMap(), &Get555ToIndexMap(), &GetShadeTable0(), &GetShadeTable1()})
            for (uint32_t i = 0; i < CPalette::SizeOfKind(p->kind); ++i)
                p->table[i] = static_cast<uint8_t>(rng());
        // 768 bytes are 256 colours of 3 bytes, the layout that the 8-bit rules index as 3 x s.
        registry.GetPalette().Create(CPalette::kColours);
        for (uint32_t i = 0; i < 768; ++i)
            registry.GetPalette().table[i] = static_cast<uint8_t>(rng());
    }
    // Clears the global tables and switches off any forcing of the plain routines, which the plain
    // run-length test leaves on, so later tests start from the default.
    void TearDown() override
    {
        ClearGlobalPalettes();
        ForcePlainBlitRoutines(false);
    }

    // A fresh registry for each test; each case sets its alpha before drawing.
    NormalRegistry registry;
};

struct PlainCase {
    const char* name;
    uint32_t sourceBits, destBits;
    float alpha;
    // New destination pixel from source and old destination pixels (raw little-endian values).
    std::function<uint32_t(uint32_t s, uint32_t d, const uint8_t* colours)> rule;
};

// Source 7 x 5 at (0, 0), destination 6 x 6; source rectangle {1, 1, 6, 5} drawn at (-1, 2), so the
// left column and the bottom row are clipped away.
TEST_F(NormalConverters, PlainPairsMatchTheReference)
{
    // 102 is 0.4 x 255, the row for the 0.4 alpha that the blending cases use; its entry 255 is
    // the weight passed for 16-bit blends.
    const uint32_t* row102 = GetAlphaRow(102);
    // Several pairs ignore alpha in their rule: 8 to 16 and 8 to 32 at 0.4 and 16 to 32 at 0.5
    // expect the same bytes as at full strength, and 24 to 24 at 0.4 stays a copy.
    const PlainCase cases[] = {
        {"8 to 8", 8, 8, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return s; }},
        {"8 to 8 blend", 8, 8, 0.4f, [](uint32_t s, uint32_t d, const uint8_t*) { return uint32_t(GetShadeTable1().table[d * 256 + s]); }},
        {"8 to 16", 8, 16, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return g_EightTo16[s] & 0xFFFF; }},
        {"8 to 16 blend", 8, 16, 0.4f, [](uint32_t s, uint32_t, const uint8_t*) { return g_EightTo16[s] & 0xFFFF; }},
        {"8 to 24", 8, 24, 1.0f, [](uint32_t s, uint32_t, const uint8_t* c) { return Read(c + 3 * s, 3); }},
        {"8 to 32", 8, 32, 0.4f, [](uint32_t s, uint32_t, const uint8_t* c) { return Read(c + 3 * s, 3) | 0xFF000000u; }},
        {"16 to 8", 16, 8, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return uint32_t(Get565ToIndexMap().table[s]); }},
        {"16 to 16", 16, 16, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return s; }},
        {"16 to 16 blend", 16, 16, 0.4f, [row102](uint32_t s, uint32_t d, const uint8_t*) { return Blend565Plain(s, d, row102[255]); }},
        {"16 to 24", 16, 24, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return Expand565(s, 0); }},
        {"16 to 32", 16, 32, 0.5f, [](uint32_t s, uint32_t, const uint8_t*) { return Expand565(s, 255); }},
        {"24 to 8", 24, 8, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) {
             // The 24-bit value is split top byte first, bits 16 to 23, then 8 to 15, then 0 to 7,
             // and passed to the packer in that order.
             return uint32_t(Get555ToIndexMap().table[PackRgb555(s >> 16, (s >> 8) & 255, s & 255)]); }},
        {"24 to 16", 24, 16, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return PackRgb565(s >> 16, (s >> 8) & 255, s & 255); }},
        {"24 to 24", 24, 24, 0.4f, [](uint32_t s, uint32_t, const uint8_t*) { return s; }},
        {"24 to 32", 24, 32, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return s | 0xFF000000u; }},
        {"32 to 24", 32, 24, 1.0f, [](uint32_t s, uint32_t d, const uint8_t*) {
             // At full strength, alpha 253 and above copies the colour, 0 keeps the destination,
             // and anything else mixes by alpha out of 255.
             uint32_t a = s >> 24;
             return a >= 253 ? s & 0xFFFFFF : a == 0 ? d : Mix(s, d, a, 255); }},
        {"32 to 24 blend", 32, 24, 0.4f, [row102](uint32_t s, uint32_t d, const uint8_t*) {
             // When blended, alpha 5 and below keeps the destination; otherwise the alpha picks a
             // weight from the 0.4 row, and a weight above 250 copies while lower weights mix.
             uint32_t a = s >> 24;
             if (a <= 5)
                 return d;
             uint32_t w = row102[a] & 255;
             return w > 250 ? s & 0xFFFFFF : Mix(s, d, w, 255); }},
        {"32 to 32", 32, 32, 1.0f, [](uint32_t s, uint32_t, const uint8_t*) { return s; }},
    };
    std::mt19937 rng(77);
    for (const PlainCase& c : cases) {
        CFrame source, dest;
        source.Create(7, 5, c.sourceBits);
        dest.Create(6, 6, c.destBits);
        uint32_t sb = c.sourceBits / 8, db = c.destBits / 8;
        // After the random fill, every fifth pixel of a 32-bit source gets a fixed alpha: pixels
        // 0, 15 and 30 get 0, pixels 5 and 20 get 254, and pixels 10 and 25 get 3.
        for (uint32_t i = 0; i < 7 * 5 * sb; ++i)
            source.GetPixels()[i] = static_cast<uint8_t>(rng());
        // A few fixed alphas so that every 32-bit rule branch is met.
        if (c.sourceBits == 32)
            for (uint32_t i = 0; i < 7 * 5; i += 5)
                source.GetPixels()[4 * i + 3] = static_cast<uint8_t>((i / 5) % 3 == 0 ? 0 : (i / 5) % 3 == 1 ? 254 : 3);
        for (uint32_t i = 0; i < 6 * 6 * db; ++i)
            dest.GetPixels()[i] = static_cast<uint8_t>(rng());
        std::vector<uint8_t> before(dest.GetPixels(), dest.GetPixels() + 6 * 6 * db);
        registry.SetAlpha(c.alpha);
        // The 5 x 4 source rectangle lands at destination x -1 to 3 and y 2 to 5, so destination
        // (x, y) shows source (x + 2, y - 1): destination (0, 2) shows source (2, 1), source
        // column 1 falls off the left edge, and destination columns 4 and 5 keep their bytes.
        Rect sr{1, 1, 6, 5}, dr{-1, 2, 4, 6};
        ASSERT_TRUE(dest.Blit(&source, sr, dr, &registry)) << c.name;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                int32_t sx = x + 2, sy = y - 1;
                uint32_t old = Read(before.data() + (y * 6 + x) * db, db);
                uint32_t want = old;
                // Only pixels whose source lies inside the source rectangle change; every other
                // pixel must keep its old bytes.
                if (sx >= 1 && sx < 6 && sy >= 1 && sy < 5) {
                    uint32_t s = Read(source.GetPixels() + (sy * 7 + sx) * sb, sb);
                    want = c.rule(s, old, registry.GetPalette().table);
                }
                ASSERT_EQ(Read(dest.GetPixels() + (y * 6 + x) * db, db), want) << c.name << " at " << x << "," << y;
            }
    }
}

// A 32-bit source has no routine into 8 or 16 bits: the draw still reports success, but the
// destination pixel still reads zero afterwards.
TEST_F(NormalConverters, PairsWithoutARoutineDrawNothing)
{
    for (uint32_t destBits : {8u, 16u}) {
        CFrame source, dest;
        source.Create(3, 3, 32);
        source.FillBytes(0x7F);
        dest.Create(3, 3, destBits);
        EXPECT_TRUE(dest.DrawFrame(&source, 0, 0, &registry));
        EXPECT_FALSE(dest.GetPixel(1, 1)) << destBits;
    }
}

TEST_F(NormalConverters, EightBitSourcesWithoutColoursDrawNothing)
{
    // With the registry's colours freed and no palette on the source, an 8-bit source draws
    // nothing into a 24-bit frame.
    registry.GetPalette().Free();
    CFrame source, dest;
    source.Create(2, 2, 8);
    source.FillBytes(3);
    dest.Create(2, 2, 24);
    dest.DrawFrame(&source, 0, 0, &registry);
    EXPECT_EQ(dest.GetPixel(0, 0), 0u);
    // The source frame's own palette serves at full strength.
    CPalette own;
    own.Create(CPalette::kColours);
    own.SetEntry(3, 1, 2, 3);
    // Entry 3, set to 1, 2, 3, comes out as 0x010203, with the first component in the top byte.
    source.SetPalette(own);
    dest.DrawFrame(&source, 0, 0, &registry);
    EXPECT_EQ(dest.GetPixel(1, 1), 0x010203u);
}

// The cached key packs the source's code into the high 16 bits and the destination's code into the
// low 16. It changes with each new pair, including a pair with no routine, and a repeat lookup for
// that pair still answers null.
TEST_F(NormalConverters, SelectionIsCachedPerPair)
{
    CFrame a, b;
    a.Create(1, 1, 16);
    b.Create(1, 1, 24);
    const PixelView va = a.GetPixelView();
    const PixelView vb = b.GetPixelView();
    EXPECT_EQ(registry.SelectFor(&va, &vb), &NormalRoutines::Rgb565To24);
    EXPECT_EQ(registry.GetCachedKey(), (0x40u << 16) + 0x80u);
    EXPECT_EQ(registry.SelectFor(&va, &vb), &NormalRoutines::Rgb565To24);
    CFrame c;
    c.Create(1, 1, 32);
    const PixelView vc = c.GetPixelView();
    EXPECT_EQ(registry.SelectFor(&vc, &va), nullptr);
    EXPECT_EQ(registry.GetCachedKey(), (0x100u << 16) + 0x40u);
    EXPECT_EQ(registry.SelectFor(&vc, &va), nullptr);
}

// Blits a run-length source into a destination of the given depth through a registry and compares
// with an expansion of the planes.
struct RunLengthSetup {
    std::vector<BuiltPlane> planes;
    CFrame source;
};

void MakeEightBit(RunLengthSetup& s, std::mt19937& rng, uint32_t width, uint32_t height)
{
    // Five 1-byte planes fill all five slots of the 8-bit format.
    for (int p = 0; p < 5; ++p)
        s.planes.push_back(BuildPlane(rng, width, height, 1, 20));
    RunLengthPlane planes[5];
    for (int p = 0; p < 5; ++p)
        planes[p] = s.planes[p].Plane();
    EXPECT_TRUE(s.source.SetRunLengthPlanes(width, height, 8, PixelFormat::kRunLength8, planes));
}

void MakeWide(RunLengthSetup& s, std::mt19937& rng, uint32_t width, uint32_t height)
{
    s.planes.push_back(BuildPlane(rng, width, height, 2, 40));
    s.planes.push_back(BuildPlane(rng, width, height, 2, 40));
    // Slots 1 and 2 stay empty; the second built plane supplies both the coverage bytes in slot 3
    // and the colour runs in slot 4, so every edge pixel carries its own coverage.
    RunLengthPlane planes[5] = {s.planes[0].Plane(), {}, {}, s.planes[1].CoveragePlane(), s.planes[1].Plane()};
    EXPECT_TRUE(s.source.SetRunLengthPlanes(width, height, 16, PixelFormat::kRunLengthWide, planes));
}

// The left clip at -13 drops source columns 0 to 12; the right clip at 20 keeps only columns 0 to
// 51 in the 72-wide destination; the window takes source columns 9 to 49 and rows 1 to 3, and its
// placement at -3 drops columns 9 to 11.
struct Placement {
    const char* name;
    Rect source;
    int32_t x, y;
};

// Whole rows, a left clip, a right clip and both.
const Placement kPlacements[] = {
    {"whole", {0, 0, 70, 4}, 2, 1},
    {"left clip", {0, 0, 70, 4}, -13, 0},
    {"right clip", {0, 0, 70, 4}, 20, 2},
    {"window", {9, 1, 50, 4}, -3, 0},
};

// Fills the destination from its own fixed seed, blits the setup's frame at each placement and
// checks every destination pixel. Pixels whose source lies in the placed rectangle must equal the
// rule applied to the old pixel, and all others must be unchanged.
template <typename Rule>
void CheckRunLength(const char* what, RunLengthSetup& setup, uint32_t destBits, ConverterRegistry& registry, Rule rule)
{
    std::mt19937 rng(31);
    for (const Placement& at : kPlacements) {
        CFrame dest;
        dest.Create(72, 6, destBits);
        uint32_t db = destBits / 8;
        for (uint32_t i = 0; i < 72 * 6 * db; ++i)
            dest.GetPixels()[i] = static_cast<uint8_t>(rng());
        std::vector<uint8_t> before(dest.GetPixels(), dest.GetPixels() + 72 * 6 * db);
        Rect sr = at.source;
        Rect dr{at.x, at.y, at.x + sr.Width(), at.y + sr.Height()};
        dest.Blit(&setup.source, sr, dr, &registry);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 72; ++x) {
                // Maps a destination pixel back to the source: for the window at (-3, 0),
                // destination (0, 0) reads source (12, 1).
                int32_t sx = x - at.x + at.source.x1, sy = y - at.y + at.source.y1;
                uint32_t want = Read(before.data() + (y * 72 + x) * db, db);
                if (sx >= at.source.x1 && sx < at.source.x2 && sy >= at.source.y1 && sy < at.source.y2)
                    want = rule(setup, sx, sy, want);
                ASSERT_EQ(Read(dest.GetPixels() + (y * 72 + x) * db, db), want)
                    << what << ", " << at.name << " at " << x << "," << y;
            }
    }
}

TEST_F(NormalConverters, RunLengthEightBitIntoEightAndSixteen)
{
    std::mt19937 rng(8);
    RunLengthSetup setup;
    MakeEightBit(setup, rng, 70, 4);
    const int slotPlanes[5] = {0, 4, 3, 2, 1};  // drawing order: plane 1, then blocks 3 .. 0
    // Slot 0 copies; slots 1 and 2 look up a shade table with the destination as the row, and
    // slots 3 and 4 with the source as the row.
    auto shade = [](uint32_t slot, uint32_t d, uint32_t s) -> uint32_t {
        const uint8_t* one = GetShadeTable1().table;
        const uint8_t* zero = GetShadeTable0().table;
        switch (slot) {
        case 0: return s;
        case 1: return one[d * 256 + s];
        case 2: return zero[d * 256 + s];
        case 3: return zero[s * 256 + d];
        default: return one[s * 256 + d];
        }
    };
    for (float alpha : {1.0f, 0.7f, 0.1f}) {
        registry.SetAlpha(alpha);
        // With shift s, only the first 5 - s planes in drawing order draw, using the shading of
        // slots s to 4; each covered plane works on what the earlier planes left.
        uint32_t shift = registry.GetPlaneShift();
        CheckRunLength("8 to 8", setup, 8, registry, [&](RunLengthSetup& s, int32_t sx, int32_t sy, uint32_t d) {
            for (uint32_t p = 0; p + shift <= 4; ++p) {
                const ExpandedPixel& px = s.planes[slotPlanes[p]].pixels[sy][sx];
                if (px.covered)
                    d = shade(p + shift, d, px.value);
            }
            return d;
        });
        // No shading applies into 16 bits: each covered plane writes its converted colour, so the
        // last covered plane in drawing order wins.
        CheckRunLength("8 to 16", setup, 16, registry, [&](RunLengthSetup& s, int32_t sx, int32_t sy, uint32_t d) {
            for (uint32_t p = 0; p + shift <= 4; ++p) {
                const ExpandedPixel& px = s.planes[slotPlanes[p]].pixels[sy][sx];
                if (px.covered)
                    d = g_EightTo16[px.value] & 0xFFFF;
            }
            return d;
        });
    }
}

TEST_F(NormalConverters, RunLengthSixteenBitIntoEveryDepthPlain)
{
    // Forcing is switched on before this registry is made, so the registry reports no SIMD;
    // TearDown switches the forcing off again.
    ForcePlainBlitRoutines(true);
    NormalRegistry plain;
    ASSERT_FALSE(plain.UsesSimd());
    std::mt19937 rng(9);
    RunLengthSetup setup;
    MakeWide(setup, rng, 70, 4);
    for (float alpha : {1.0f, 0.6f}) {
        plain.SetAlpha(alpha);
        // The row for the registry's alpha out of 255 gives the weights. At partial alpha, the
        // opaque plane blends with the row's entry 255 and an edge pixel with the low byte of its
        // coverage's entry; at full alpha, the opaque plane copies and the edge blends by its raw
        // coverage.
        const uint32_t* row = GetAlphaRow(static_cast<uint32_t>(plain.GetAlpha255()));
        bool opaque = alpha == 1.0f;
        CheckRunLength("16 to 16", setup, 16, plain, [&](RunLengthSetup& s, int32_t sx, int32_t sy, uint32_t d) {
            const ExpandedPixel& o = s.planes[0].pixels[sy][sx];
            const ExpandedPixel& e = s.planes[1].pixels[sy][sx];
            if (o.covered)
                d = opaque ? o.value : Blend565Plain(o.value, d, row[255]);
            if (e.covered)
                d = Blend565Plain(e.value, d, opaque ? e.coverage : row[e.coverage] & 255);
            return d;
        });
        // Into 24 bits both planes simply overwrite, the edge plane last, whatever the alpha or
        // coverage.
        CheckRunLength("16 to 24", setup, 24, plain, [&](RunLengthSetup& s, int32_t sx, int32_t sy, uint32_t d) {
            const ExpandedPixel& o = s.planes[0].pixels[sy][sx];
            const ExpandedPixel& e = s.planes[1].pixels[sy][sx];
            if (o.covered)
                d = Expand565(o.value, 0);
            if (e.covered)
                d = Expand565(e.value, 0);
            return d;
        });
        // Into 32 bits the opaque plane gets alpha 255, and an edge pixel takes its coverage as
        // its alpha byte.
        CheckRunLength("16 to 32", setup, 32, plain, [&](RunLengthSetup& s, int32_t sx, int32_t sy, uint32_t d) {
            const ExpandedPixel& o = s.planes[0].pixels[sy][sx];
            const ExpandedPixel& e = s.planes[1].pixels[sy][sx];
            if (o.covered)
                d = Expand565(o.value, 255);
            if (e.covered)
                d = Expand565(e.value, e.coverage);
            return d;
        });
    }
}

// The four-lane registry draws the opaque plane exactly like the plain one and blends within two
// steps of it; at full alpha without an edge plane the frames are identical.
TEST_F(NormalConverters, FourLaneRunLengthAgreesWithPlain)
{
    // The test is skipped where the SIMD forms are unavailable; the SIMD registry is made before
    // plain forcing is switched on, and the plain registry after.
    if (!BlitUsesSimd())
        GTEST_SKIP() << "no SSE2";
    NormalRegistry simd;
    ASSERT_TRUE(simd.UsesSimd());
    ForcePlainBlitRoutines(true);
    NormalRegistry plain;
    std::mt19937 rng(10);
    RunLengthSetup setup;
    MakeWide(setup, rng, 70, 4);
    for (float alpha : {1.0f, 0.35f}) {
        simd.SetAlpha(alpha);
        plain.SetAlpha(alpha);
        CFrame a, b;
        a.Create(72, 6, 16);
        b.Create(72, 6, 16);
        for (uint32_t i = 0; i < 72 * 6 * 2; ++i)
            a.GetPixels()[i] = b.GetPixels()[i] = static_cast<uint8_t>(rng());
        a.DrawFrame(&setup.source, 1, 1, &simd);
        b.DrawFrame(&setup.source, 1, 1, &plain);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 72; ++x) {
                uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                // The draw at (1, 1) puts destination (x, y) over plane pixel (x - 1, y - 1).
                // Exact equality is required only off the edge plane at full alpha, and every
                // pixel must agree within 2 in each 5-6-5 channel.
                bool edge = y >= 1 && y < 5 && x >= 1 && x < 71 && setup.planes[1].pixels[y - 1][x - 1].covered;
                if (!edge && alpha == 1.0f) {
                    ASSERT_EQ(p, q) << x << "," << y;
                }
                auto diff = [](uint32_t u, uint32_t v) { return u > v ? u - v : v - u; };
                ASSERT_LE(diff(p >> 11, q >> 11), 2u) << x << "," << y;
                ASSERT_LE(diff((p >> 5) & 63, (q >> 5) & 63), 2u) << x << "," << y;
                ASSERT_LE(diff(p & 31, q & 31), 2u) << x << "," << y;
            }
    }
    // Without an edge plane the two registries give the same frame at full alpha.
    RunLengthSetup opaqueOnly;
    opaqueOnly.planes.push_back(BuildPlane(rng, 70, 4, 2, 40));
    // Only slot 0 is given; the other four slots stay empty.
    RunLengthPlane planes[5] = {opaqueOnly.planes[0].Plane()};
    ASSERT_TRUE(opaqueOnly.source.SetRunLengthPlanes(70, 4, 16, PixelFormat::kRunLengthWide, planes));
    simd.SetAlpha(1.0f);
    plain.SetAlpha(1.0f);
    CFrame a, b;
    a.Create(72, 6, 16);
    b.Create(72, 6, 16);
    a.DrawFrame(&opaqueOnly.source, 1, 1, &simd);
    b.DrawFrame(&opaqueOnly.source, 1, 1, &plain);
    EXPECT_EQ(std::memcmp(a.GetPixels(), b.GetPixels(), 72 * 6 * 2), 0);
}

TEST_F(NormalConverters, ShadingPlanesWithoutTablesLeaveTheDestination)
{
    std::mt19937 rng(14);
    RunLengthSetup setup;
    MakeEightBit(setup, rng, 70, 4);
    // Without the shade tables only slot 0 draws, and it copies: a covered pixel of the first
    // plane gives its value, and every other pixel keeps the destination.
    GetShadeTable0().Free();
    GetShadeTable1().Free();
    registry.SetAlpha(1.0f);
    CheckRunLength("8 to 8 without shade tables", setup, 8, registry, [](RunLengthSetup& s, int32_t sx, int32_t sy, uint32_t d) {
        const ExpandedPixel& px = s.planes[0].pixels[sy][sx];
        return px.covered ? px.value : d;
    });
}

} // namespace
