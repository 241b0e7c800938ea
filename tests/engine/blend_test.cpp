// Every blend code through the routine its quality selects: one source pixel over one
// destination pixel, expected bytes worked out from the routines' integer formulas.
#include <gtest/gtest.h>

#include "scene_support.h"
#include "engine/facade/EngineState.h"

namespace {

// A global colour as four floats, handed to setGlobalColor in r, g, b, a order before each case.
struct Rgba {
    float r, g, b, a;
};

// With the global colour all ones, the source term of "normal" is src x 255 x 254 / 65536: for the
// blue byte 200 that is 197, and the 254 follows from the gradient comment's a = 254 for alpha
// 255.
constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kTint{0.5f, 1.0f, 1.0f, 0.5f};  // bytes b 255, g 255, r 127, a 127
constexpr Rgba kGlowTint{0.5f, 0.25f, 1.0f, 1.0f};

// bgra takes blue first: the blue shadow test's global colour (0, 0, 1, 1) lands in its first
// argument. Alpha 255 here passes every routine's threshold.
constexpr uint32_t S = bgra(200, 100, 50, 255);
// Same colour as S with alpha 9, low enough that "normal", "dodge" and "mask" at quality 1 leave
// the destination untouched, while "overlay" still changes it.
constexpr uint32_t S9 = bgra(200, 100, 50, 9);
// The destination's alpha 77 comes through unchanged in most rows, so a changed alpha byte marks a
// routine that writes its own.
constexpr uint32_t D = bgra(40, 80, 120, 77);

// One row: blend code and quality pick the routine, src is drawn over dst under global, and
// expected is the destination pixel afterwards.
struct BlendCase {
    const char* name;
    int mode;
    int quality;
    uint32_t src;
    uint32_t dst;
    Rgba global;
    uint32_t expected;
};

// Rows are grouped by code, and every code from 0 to kBlendModeCount - 1 needs at least one row,
// or the check after the loop fails.
const BlendCase kCases[] = {
    {"none copies all four bytes", 0, 2, S, D, kTint, S},
    {"normal", 1, 2, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"normal tinted", 1, 2, S, D, kTint, bgra(118, 89, 72, 77)},
    {"normal below threshold", 1, 2, S9, D, kWhite, D},
    {"normal full white gives 252", 1, 2, bgra(255, 255, 255, 255), 0, kWhite, bgra(252, 252, 252, 0)},
    {"normal at quality 0 is the alpha test", 1, 0, S, D, kWhite, S},
    {"multiply", 2, 2, S, D, kWhite, bgra(31, 31, 23, 77)},
    {"multiply q0 alpha 129 replaces", 2, 0, bgra(1, 2, 3, 129), D, kWhite, bgra(1, 2, 3, 129)},
    {"multiply q0 alpha 128 leaves", 2, 0, bgra(1, 2, 3, 128), D, kWhite, D},
    {"screen", 3, 2, S, D, kTint, bgra(207, 147, 145, 77)},
    {"screen at quality 1 is normal", 3, 1, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"dodge", 4, 2, S, D, kWhite, bgra(124, 123, 92, 77)},
    {"dodge below threshold", 4, 2, S9, D, kWhite, D},
    {"burn all negative", 5, 2, S, D, kWhite, bgra(0, 0, 0, 77)},
    {"burn", 5, 2, bgra(200, 250, 255, 3), bgra(200, 250, 0, 9), kTint, bgra(129, 244, 0, 9)},
    {"overlay", 6, 2, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"overlay has no threshold", 6, 2, S9, D, kWhite, bgra(44, 80, 116, 77)},
    {"hue draws nothing at quality 2", 7, 2, S, D, kWhite, D},
    {"hue at quality 1 is normal", 7, 1, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"softLight draws nothing", 8, 2, S, D, kWhite, D},
    {"hardLight draws nothing", 9, 2, S, D, kWhite, D},
    {"hardLight at quality 0 is the alpha test", 9, 0, S, D, kWhite, S},
    {"mask", 10, 2, S, D, kWhite, S},
    {"mask low alpha", 10, 1, S9, D, kWhite, D},
    {"block white copies", 11, 2, S, D, kWhite, S},
    {"block tinted is normal", 11, 2, S, D, kTint, bgra(118, 89, 72, 77)},
    {"add", 12, 2, S, D, kWhite, bgra(237, 178, 169, 77)},
    {"add saturates", 12, 2, S, bgra(100, 200, 250, 1), kWhite, bgra(255, 255, 255, 1)},
    {"add at quality 1 is normal", 12, 1, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"intensity", 13, 2, S, D, kWhite, bgra(149, 149, 149, 77)},
    {"copy white", 14, 2, S, D, kWhite, S},
    {"copy tinted", 14, 2, S, D, kTint, bgra(118, 89, 72, 77)},
    {"destAdd", 15, 2, S, D, kWhite, bgra(102, 111, 135, 77)},
    {"glow opaque source", 16, 2, S, D, kGlowTint, bgra(200, 100, 50, 77)},
    {"glow partial source takes the global colour", 16, 2, S9, D, kGlowTint, bgra(255, 63, 127, 255)},
    {"glow clear source", 16, 2, bgra(1, 2, 3, 0), D, kGlowTint, D},
    {"weight", 17, 2, S, D, kWhite, bgra(122, 122, 122, 77)},
    {"weight at quality 0 is normal", 17, 0, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"imageAlpha ignores the global colour", 18, 2, S, D, kTint, bgra(199, 99, 49, 77)},
    {"refract", 19, 2, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"refract at quality 0 is normal", 19, 0, S9, D, kWhite, D},
    {"water", 20, 2, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"water at quality 1 is refract", 20, 1, S, D, kWhite, bgra(197, 98, 49, 77)},
    {"gradient of black", 21, 2, S, D, kWhite, bgra(39, 79, 119, 77)},
    {"bumpDiffuse", 22, 2, S, D, kWhite, bgra(14, 29, 44, 77)},
    {"bumpSpecular", 23, 2, S, D, kWhite, bgra(90, 255, 246, 77)},
    {"alpha", 24, 2, S, D, kWhite, bgra(253, 253, 253, 77)},
    {"shadow of one row draws nothing", 25, 2, S, D, kWhite, D},
};

class BlendTable : public SceneTest {};

TEST_F(BlendTable, EveryCodeGivesItsFormulasBytes) {
    setDisplay(1, 1);
    // Set once before the loop, so every case, bumpSpecular among them, runs against the same
    // ramp.
    e.setSpecularRamp(96, 0.5f, 1.0f, 0.2f);
    // Marks the codes the table reached; codes used only in names never count.
    bool seen[kBlendModeCount] = {};
    for (const BlendCase& c : kCases) {
        // Quality is set before selectRasterRoutines because the selection reads it: "hue" at
        // quality 2 draws nothing but at quality 1 is "normal".
        e.state().quality_ = c.quality;
        e.setGlobalColor(c.global.r, c.global.g, c.global.b, c.global.a);
        // Water and gradient read these rows; resetting both keeps one case from carrying a shift
        // or tint into the next.
        e.state().scene_.waveRow = 0;
        e.state().scene_.firstRow = 0;
        e.selectRasterRoutines(c.mode);
        // The destination is written after selection and before the call, since the routine blends
        // into what the frame buffer already holds.
        e.state().frameBuffer_[0] = c.dst;
        const uint32_t src = c.src;
        const RasterContext ctx = makeRasterContext(e.rasterTarget(), 0, 0);
        // A one-pixel call through whatever primary routine the selection stored, so the table
        // tests the choice as well as the formula.
        e.state().scene_.primary(ctx, &src, e.state().frameBuffer_, 1, 1, 1, 1);
        EXPECT_EQ(e.state().frameBuffer_[0], c.expected) << c.name << std::hex << " got 0x" << e.state().frameBuffer_[0]
                                                 << " want 0x" << c.expected;
        seen[c.mode] = true;
    }
    for (int mode = 0; mode < kBlendModeCount; ++mode) EXPECT_TRUE(seen[mode]) << "no case for code " << mode;
}

// Parsing is exact and case-sensitive: "Normal" and "destadd" are unknown and, like the empty
// name, give 0.
TEST_F(BlendTable, NamesParseExactly) {
    const struct {
        const char* name;
        int code;
    } cases[] = {{"Normal", 0}, {"normal", 1}, {"shadow", 25}, {"bumpSpecular", 23}, {"destadd", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(parseBlendMode(c.name), c.code) << c.name;
    // Every code's name parses back to the same code, so names are unique across the table.
    for (int mode = 0; mode < kBlendModeCount; ++mode) EXPECT_EQ(parseBlendMode(blendModeName(mode)), mode);
}

// At quality 0 multiply is split in two: the alpha test is primary and multiply secondary, while
// getRenderMode still reports the code asked for.
TEST_F(BlendTable, SelectionFollowsQualityAndGuardsItsIndices) {
    e.state().quality_ = 0;
    e.selectRasterRoutines(kBlendMultiply);
    EXPECT_EQ(e.state().scene_.primary, &raster::alphaTest);
    EXPECT_EQ(e.state().scene_.secondary, &raster::multiply);
    EXPECT_EQ(e.getRenderMode(), kBlendMultiply);
    e.state().quality_ = 7;  // a settings file may say anything
    e.selectRasterRoutines(kBlendScreen);
    EXPECT_EQ(e.state().scene_.primary, &raster::screen);
    // Codes past the table, 26 being the first, select the routine that draws nothing rather than
    // reading outside the table.
    e.selectRasterRoutines(99);
    EXPECT_EQ(e.state().scene_.primary, &raster::nothing);
    e.selectRasterRoutines(26);
    EXPECT_EQ(e.state().scene_.primary, &raster::nothing);
}

// Routines that reach beside their pixel: refract reads ahead in the row, water shifts rows,
// shadow shears them; none may leave the surface.
TEST_F(BlendTable, RefractReadsAheadButNeverPastTheRow) {
    // Two rows, so the next row's first pixel lies right after the first row's last pixel in
    // memory.
    setDisplay(4, 2);
    fill(bgra(0, 0, 0, 0));
    e.state().frameBuffer_[3] = bgra(255, 255, 255, 0);
    e.state().frameBuffer_[4] = bgra(77, 77, 77, 0);  // next row: must never be read
    // alpha 96 gives a = 95 and a read 11 pixels ahead: clamped to the row's last pixel.
    const uint32_t src[4] = {bgra(0, 0, 0, 96), bgra(0, 0, 0, 96), bgra(0, 0, 0, 96), bgra(0, 0, 0, 96)};
    e.setGlobalColor(1, 1, 1, 1);
    const RasterContext ctx = makeRasterContext(e.rasterTarget(), 0, 0);
    // Only the first row is drawn (height 1); pixels 0 to 2 would read past x = 3, and the clamp
    // keeps them on pixel 3.
    raster::refract(ctx, src, e.state().frameBuffer_, 4, 1, 4, 4);
    // d = 0 + 255 x (255 - 95) / 256 = 159 from the last pixel of the same row.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(x, 0), bgra(159, 159, 159, 0)) << x;
}

TEST_F(BlendTable, WaterShiftsRowsAndDropsWhatLeavesTheSurface) {
    setDisplay(4, 1);
    fill(bgra(0, 0, 0, 0));
    const uint32_t src[4] = {bgra(255, 0, 0, 255), bgra(0, 255, 0, 255), bgra(0, 0, 255, 255), bgra(9, 9, 9, 255)};
    e.setGlobalColor(1, 1, 1, 1);
    e.state().scene_.waveRow = 9;  // sin(90 degrees): shift -trunc(-4) = 4, wholly off a 4-wide surface
    RasterContext ctx = makeRasterContext(e.rasterTarget(), 0, 0);
    raster::water(ctx, src, e.state().frameBuffer_, 4, 1, 4, 4);
    // A shift of 4 moves every pixel off a surface 4 wide, so the buffer stays black.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(x, 0), 0u) << x;
    e.state().scene_.waveRow = 4;  // sin(40 degrees): -trunc(-2.57) = 2
    ctx = makeRasterContext(e.rasterTarget(), 0, 0);
    raster::water(ctx, src, e.state().frameBuffer_, 4, 1, 4, 4);
    // A shift of 2 moves pixels rightward: source x = 0 and 1 land on 2 and 3, and nothing is
    // drawn into 0 and 1.
    EXPECT_EQ(px(0, 0), 0u);
    EXPECT_EQ(px(1, 0), 0u);
    // 255 x 255 x 254 / 65536 = 252; the row read ahead is still black.
    EXPECT_EQ(px(2, 0), bgra(252, 0, 0, 0));
    // Source x = 2 and 3 are shifted off the right edge and dropped.
    EXPECT_EQ(px(3, 0), bgra(0, 252, 0, 0));
}

TEST_F(BlendTable, ShadowShearsRowsDownAndAcross) {
    setDisplay(8, 3);
    fill(0);
    // Black at full alpha everywhere, so the result depends only on the global colour and the
    // shear.
    std::vector<uint32_t> src(8 * 3, bgra(0, 0, 0, 255));
    e.setGlobalColor(0, 0, 1, 1);  // blue shadow
    const RasterContext ctx = makeRasterContext(e.rasterTarget(), 0, 0);
    raster::shadow(ctx, src.data(), e.state().frameBuffer_, 8, 3, 8, 8);
    // Height 3: row k lands on row k + 1 moved left by (1 - 4 - k / 2) = -3, so right by 3.
    const uint32_t b = bgra((255 * 254) >> 8, 0, 0, 0);
    for (int x = 0; x < 8; ++x) {
        // Row 0 receives nothing because each row lands one row lower; the last source row falls
        // below the surface.
        EXPECT_EQ(px(x, 0), 0u) << x;
        // Columns 0 to 2 stay empty after the shift of 3 to the right.
        EXPECT_EQ(px(x, 1), x >= 3 ? b : 0u) << x;
        EXPECT_EQ(px(x, 2), x >= 3 ? b : 0u) << x;
    }
}

TEST_F(BlendTable, GradientTintsByScreenRow) {
    setDisplay(1, 1);
    e.setGradientStart(0, 0, 0, 1);
    e.setGradientEnd(1, 1, 1, 1);
    // Half of 480 rows, which puts the tint midway between the start colour and the end colour.
    e.state().scene_.firstRow = 240;  // half way: each channel 0.5 x 255 = 127
    const uint32_t src = bgra(255, 255, 255, 255);
    // The destination starts black, so only the tinted source term shows.
    e.state().frameBuffer_[0] = 0;
    const RasterContext ctx = makeRasterContext(e.rasterTarget(), 0, 0);
    raster::gradient(ctx, &src, e.state().frameBuffer_, 1, 1, 1, 1);
    // a = 254: 255 x 127 x 254 / 65536 = 125
    EXPECT_EQ(e.state().frameBuffer_[0], bgra(125, 125, 125, 0));
}

}  // namespace
