// Every instruction-set form of the normal and additive blends gives the plain form's bytes: random
// pictures with random alpha and global colours, widths 1 to 40, odd pitches and start offsets, guard
// pixels around the destination that must survive, and the switch that forces the plain form.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

namespace {

constexpr int kGuard = 9;              // pixels before and after the destination area
constexpr uint32_t kGuardValue = 0xA5C3E1F7u;

struct FormCase {
    const char* name;
    RasterForm form;
};

const FormCase kForms[] = {{"sse2", RasterForm::Sse2}, {"avx2", RasterForm::Avx2}, {"avx512", RasterForm::Avx512}};

struct Blend {
    const char* name;
    RasterRoutine (*in)(RasterForm);
};

const Blend kBlends[] = {{"normal", raster::normalIn}, {"add", raster::addIn}};

// Alpha bytes drawn from a mix that reaches the clear threshold, both ends and everything between.
uint32_t randomPixel(std::mt19937& rng) {
    static const uint32_t edges[] = {0, 1, 9, 10, 11, 12, 39, 40, 41, 127, 128, 254, 255};
    uint32_t p = rng();
    uint32_t a = rng() % 3 == 0 ? edges[rng() % (sizeof edges / sizeof edges[0])] : (p >> 24);
    return (p & 0x00FFFFFFu) | (a << 24);
}

RasterContext randomContext(std::mt19937& rng) {
    static const uint8_t edges[] = {0, 1, 10, 128, 254, 255};
    RasterContext ctx;
    for (int c = 0; c < 4; ++c) ctx.global[c] = rng() % 2 ? edges[rng() % 6] : static_cast<uint8_t>(rng());
    // Grey tints (blue, green and red equal) take their own path in the wide forms.
    if (rng() % 3 == 0) ctx.global[1] = ctx.global[2] = ctx.global[0];
    ctx.globalWhite = false;
    return ctx;
}

// Runs one routine over a w x h rectangle whose destination sits inside guard pixels.
std::vector<uint32_t> run(RasterRoutine r, const RasterContext& ctx, const std::vector<uint32_t>& src,
                          std::vector<uint32_t> dst, int w, int h, int sp, int dp) {
    r(ctx, src.data(), dst.data() + kGuard, w, h, sp, dp);
    return dst;
}

// Which blends each processor gets, through the feature set rather than the real processor.
TEST(RasterForms, EachFeatureSetGetsTheWidestFamilyItRunsInFull) {
    using namespace raster;
    const struct {
        const char* name;
        CpuFeatures features;  // avx2, avx512f, avx512bw
        RasterForm form;
        RasterRoutine normal, add;
    } cases[] = {
        {"sse2 only", {false, false, false}, RasterForm::Sse2, normalSse2, addSse2},
        {"avx2", {true, false, false}, RasterForm::Avx2, normalAvx2, addAvx2},
        {"avx2 and the 512-bit foundation without byte-word ops", {true, true, false}, RasterForm::Avx2, normalAvx2,
         addAvx2},
        {"avx2 and byte-word ops without the foundation", {true, false, true}, RasterForm::Avx2, normalAvx2, addAvx2},
        {"full 512-bit set", {true, true, true}, RasterForm::Avx512, normalAvx512, addAvx512},
        {"512-bit foundation alone", {false, true, false}, RasterForm::Sse2, normalSse2, addSse2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rasterFormFor(c.features), c.form) << c.name;
        const Routines r = routinesFor(c.features);
        EXPECT_EQ(r.normal, c.normal) << c.name;
        EXPECT_EQ(r.add, c.add) << c.name;
    }
}

TEST(RasterForms, EveryFormGivesThePlainBytes) {
    std::mt19937 rng(1234);
    for (const Blend& blend : kBlends)
        for (const FormCase& f : kForms) {
            if (!rasterFormAvailable(f.form)) continue;
            for (int w = 1; w <= 40; ++w)  // past 16 for the wide forms' two-group passes and tails
                for (int round = 0; round < 12; ++round) {
                    const int h = 1 + static_cast<int>(rng() % 4);
                    const int sp = w + static_cast<int>(rng() % 4) * 2 + (round % 2);  // odd and even pitches
                    const int dp = w + 1 + static_cast<int>(rng() % 3) * 2;
                    std::vector<uint32_t> src(static_cast<size_t>(sp) * h);
                    for (uint32_t& p : src) p = randomPixel(rng);
                    std::vector<uint32_t> dst(static_cast<size_t>(dp) * h + 2 * kGuard, kGuardValue);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) dst[kGuard + static_cast<size_t>(y) * dp + x] = rng();
                    const RasterContext ctx = randomContext(rng);
                    const std::vector<uint32_t> want = run(blend.in(RasterForm::Plain), ctx, src, dst, w, h, sp, dp);
                    const std::vector<uint32_t> got = run(blend.in(f.form), ctx, src, dst, w, h, sp, dp);
                    const std::string where = std::string(blend.name) + " " + f.name + " width " + std::to_string(w) +
                                              " round " + std::to_string(round);
                    ASSERT_EQ(want.size(), got.size()) << where;
                    for (size_t i = 0; i < want.size(); ++i)
                        ASSERT_EQ(want[i], got[i]) << where << " at " << i;
                    for (int i = 0; i < kGuard; ++i) {
                        ASSERT_EQ(got[i], kGuardValue) << where << " guard before";
                        ASSERT_EQ(got[got.size() - 1 - i], kGuardValue) << where << " guard after";
                    }
                }
        }
}

// Widths 1 to 17 (a whole 16-pixel group and one more, and every masked tail) with the source and
// the destination starting at every pixel of a 64-byte line, odd offsets included; the pixels
// around the rectangle, before, after and between its rows, must keep their bytes.
TEST(RasterForms, EveryFormAtEveryOffsetGivesThePlainBytes) {
    std::mt19937 rng(4321);
    for (const Blend& blend : kBlends)
        for (const FormCase& f : kForms) {
            if (!rasterFormAvailable(f.form)) continue;
            for (int w = 1; w <= 17; ++w)
                for (int offset = 0; offset < 16; ++offset) {
                    const int h = 3;
                    const int sp = w + 3, dp = w + 5;
                    const int srcOffset = 15 - offset;
                    std::vector<uint32_t> src(static_cast<size_t>(sp) * h + static_cast<size_t>(srcOffset));
                    for (uint32_t& p : src) p = randomPixel(rng);
                    std::vector<uint32_t> dst(static_cast<size_t>(dp) * h + static_cast<size_t>(offset) + kGuard);
                    for (uint32_t& p : dst) p = rng();
                    const RasterContext ctx = randomContext(rng);
                    std::vector<uint32_t> want = dst, got = dst;
                    blend.in(RasterForm::Plain)(ctx, src.data() + srcOffset, want.data() + offset, w, h, sp, dp);
                    blend.in(f.form)(ctx, src.data() + srcOffset, got.data() + offset, w, h, sp, dp);
                    const std::string where = std::string(blend.name) + " " + f.name + " width " + std::to_string(w) +
                                              " offset " + std::to_string(offset);
                    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(want[i], got[i]) << where << " at " << i;
                }
        }
}

// A form the processor lacks is never handed out: asking for it gives a routine that runs here.
TEST(RasterForms, AnUnavailableFormFallsBackToOneThatRuns) {
    const RasterForm forms[] = {RasterForm::Plain, RasterForm::Sse2, RasterForm::Avx2, RasterForm::Avx512};
    const RasterRoutine wide[] = {raster::normalAvx2, raster::normalAvx512};
    for (const RasterForm form : forms) {
        const RasterRoutine r = raster::normalIn(form);
        if (!rasterFormAvailable(RasterForm::Avx512)) EXPECT_NE(r, wide[1]) << static_cast<int>(form);
        if (!rasterFormAvailable(RasterForm::Avx2)) EXPECT_NE(r, wide[0]) << static_cast<int>(form);
    }
    // Each wider form needs every narrower one.
    for (int i = 1; i < 4; ++i)
        if (rasterFormAvailable(forms[i])) EXPECT_TRUE(rasterFormAvailable(forms[i - 1])) << i;
}

TEST(RasterForms, WholeFrameMatchesThePlainForm) {
    std::mt19937 rng(99);
    const int w = 333, h = 41;
    std::vector<uint32_t> src(static_cast<size_t>(w) * h);
    for (uint32_t& p : src) p = randomPixel(rng);
    std::vector<uint32_t> dst(static_cast<size_t>(w) * h + 2 * kGuard);
    for (uint32_t& p : dst) p = rng();
    for (const Blend& blend : kBlends)
        for (const FormCase& f : kForms) {
            if (!rasterFormAvailable(f.form)) continue;
            for (int round = 0; round < 4; ++round) {
                const RasterContext ctx = randomContext(rng);
                EXPECT_EQ(run(blend.in(RasterForm::Plain), ctx, src, dst, w, h, w, w),
                          run(blend.in(f.form), ctx, src, dst, w, h, w, w))
                    << blend.name << " " << f.name << " round " << round;
            }
        }
}

TEST(RasterForms, TheSwitchForcesThePlainForm) {
    const bool was = plainRasterRoutinesForced();
    forcePlainRasterRoutines(true);
    EXPECT_EQ(rasterForm(), RasterForm::Plain);
    EXPECT_EQ(raster::normalIn(rasterForm()), &raster::normalPlain);
    EXPECT_EQ(raster::addIn(rasterForm()), &raster::addPlain);
    forcePlainRasterRoutines(false);
    EXPECT_NE(rasterForm(), RasterForm::Plain);
    EXPECT_TRUE(rasterFormAvailable(RasterForm::Sse2));
    forcePlainRasterRoutines(was);
}

}  // namespace
