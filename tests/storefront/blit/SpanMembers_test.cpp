// Exact-count span members against their family's general routine, with guards around every buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanRoutines.h"
#include "storefront/blit/CPalette.h"

namespace {

// Any write outside the span changes one of these bytes, which the tests check afterwards.
constexpr uint8_t kGuard = 0xA5;
constexpr uint32_t kGuardBytes = 16;

// A destination with guard bytes on both sides; source and coverage are exact-size heap blocks, so
// the address sanitizer reports any read past their n-th element.
struct Buffers {
    std::vector<uint8_t> dest;
    std::vector<uint8_t> source;
    std::vector<uint8_t> coverage;
    uint32_t value = 0;
    uint32_t cover = 0;

    // Fills the destination between the guards, the source and the coverage with random bytes;
    // value and cover are random 32-bit words for the repeat-style families. Copying a Buffers
    // copies all three vectors, so copies start identical.
    Buffers(std::mt19937& rng, uint32_t n, uint32_t bytes)
        : dest(n * bytes + 2 * kGuardBytes, kGuard), source(n * bytes), coverage(n)
    {
        for (uint32_t i = 0; i < n * bytes; ++i) {
            dest[kGuardBytes + i] = static_cast<uint8_t>(rng());
            source[i] = static_cast<uint8_t>(rng());
        }
        for (auto& c : coverage)
            c = static_cast<uint8_t>(rng());
        value = rng();
        cover = rng();
    }
    // Skips the leading guard so routines see only the span.
    uint8_t* Dest() { return dest.data() + kGuardBytes; }
};

struct FamilyCase {
    const char* name;
    uint32_t bytes;  // destination bytes per pixel
    // Calls entry n of the table (with the given count argument) on the buffers.
    void (*call)(Buffers& b, uint32_t entry, uint32_t count);
};

// Each caller takes a pointer to one table of StaticSpanTables and calls entry e of the global
// g_SpanTables. The four shapes differ in reading a source array or repeating one value, and in
// per-pixel coverage or a single cover value.
template <SpanTable<LiteralSpan> StaticSpanTables::*T>
void CallLiteral(Buffers& b, uint32_t e, uint32_t n) { (g_SpanTables.*T)[e](b.Dest(), b.source.data(), n); }
template <SpanTable<RepeatSpan> StaticSpanTables::*T>
void CallRepeat(Buffers& b, uint32_t e, uint32_t n) { (g_SpanTables.*T)[e](b.Dest(), b.value, n); }
template <SpanTable<LiteralCoverageSpan> StaticSpanTables::*T>
void CallLiteralCoverage(Buffers& b, uint32_t e, uint32_t n) { (g_SpanTables.*T)[e](b.Dest(), b.source.data(), b.coverage.data(), n); }
template <SpanTable<RepeatCoverageSpan> StaticSpanTables::*T>
void CallRepeatCoverage(Buffers& b, uint32_t e, uint32_t n) { (g_SpanTables.*T)[e](b.Dest(), b.value, b.cover, n); }

// Indexed from 0, so kFamilies[12] is family "13"; the pairs test below relies on these positions.
const FamilyCase kFamilies[] = {
    {"1 copy 8", 1, &CallLiteral<&StaticSpanTables::f1>},
    {"2 store 8", 1, &CallRepeat<&StaticSpanTables::f2>},
    {"3 shade", 1, &CallLiteral<&StaticSpanTables::f3>},
    {"4 shade", 1, &CallRepeat<&StaticSpanTables::f4>},
    {"5 shade", 1, &CallLiteral<&StaticSpanTables::f5>},
    {"6 shade", 1, &CallRepeat<&StaticSpanTables::f6>},
    {"7 shade", 1, &CallLiteral<&StaticSpanTables::f7>},
    {"8 shade", 1, &CallRepeat<&StaticSpanTables::f8>},
    {"9 shade", 1, &CallLiteral<&StaticSpanTables::f9>},
    {"10 shade", 1, &CallRepeat<&StaticSpanTables::f10>},
    {"11 copy 16", 2, &CallLiteral<&StaticSpanTables::f11>},
    {"12 store 16", 2, &CallRepeat<&StaticSpanTables::f12>},
    {"13", 2, &CallLiteralCoverage<&StaticSpanTables::f13>},
    {"14", 2, &CallRepeatCoverage<&StaticSpanTables::f14>},
    {"15", 2, &CallLiteral<&StaticSpanTables::f15>},
    {"16", 2, &CallRepeat<&StaticSpanTables::f16>},
    {"17", 2, &CallLiteralCoverage<&StaticSpanTables::f17>},
    {"18", 2, &CallRepeatCoverage<&StaticSpanTables::f18>},
    {"19", 2, &CallLiteralCoverage<&StaticSpanTables::f19>},
    {"20", 2, &CallRepeatCoverage<&StaticSpanTables::f20>},
    {"21", 2, &CallLiteral<&StaticSpanTables::f21>},
    {"22", 2, &CallRepeat<&StaticSpanTables::f22>},
    {"23", 2, &CallLiteralCoverage<&StaticSpanTables::f23>},
    {"24", 2, &CallRepeatCoverage<&StaticSpanTables::f24>},
    {"25 copy 24", 3, &CallLiteral<&StaticSpanTables::f25>},
    {"26 fill 24", 3, &CallRepeat<&StaticSpanTables::f26>},
    {"27", 3, &CallLiteralCoverage<&StaticSpanTables::f27>},
    {"28", 3, &CallRepeatCoverage<&StaticSpanTables::f28>},
    {"29", 3, &CallLiteral<&StaticSpanTables::f29>},
    {"30", 3, &CallRepeat<&StaticSpanTables::f30>},
    {"31", 3, &CallLiteralCoverage<&StaticSpanTables::f31>},
    {"32", 3, &CallRepeatCoverage<&StaticSpanTables::f32>},
};

class SpanMembers : public ::testing::Test {
protected:
    // Both shade tables are freed and refilled with 65536 random bytes, so the shade families read
    // defined data the same way on every run.
    void SetUp() override
    {
        InitialiseSpanTables();
        std::mt19937 rng(7);
        for (CPalette* shade : {&GetShadeTable0(), &GetShadeTable1()}) {
            shade->Free();
            shade->table = static_cast<uint8_t*>(std::malloc(65536));
            shade->kind = CPalette::kShade;
            for (uint32_t i = 0; i < 65536; ++i)
                shade->table[i] = static_cast<uint8_t>(rng());
        }
    }
    void TearDown() override
    {
        GetShadeTable0().Free();
        GetShadeTable1().Free();
        // The alpha row is global, so it is reset to keep one test's level from leaking into the
        // next.
        g_CurrentAlphaRow = nullptr;
    }
};

TEST_F(SpanMembers, EveryExactMemberMatchesTheGeneralRoutine)
{
    std::mt19937 rng(1234);
    // Each level sets the global alpha row that the blending families read, so every family is
    // checked at four levels.
    for (uint32_t level : {0u, 102u, 153u, 255u}) {
        g_CurrentAlphaRow = GetAlphaRow(level);
        for (const FamilyCase& f : kFamilies) {
            for (uint32_t n = 1; n <= 16; ++n) {
                Buffers exact(rng, n, f.bytes);
                // A copy, so both routines start from the same bytes.
                Buffers general = exact;
                // Entry n is passed count n here, so it is compared with entry 17 on the same
                // work.
                f.call(exact, n, n);
                f.call(general, 17, n);  // entry 17 holds the general routine, which honours the count
                ASSERT_EQ(exact.dest, general.dest) << "family " << f.name << " n=" << n << " level=" << level;
                for (uint32_t g = 0; g < kGuardBytes; ++g) {
                    ASSERT_EQ(exact.dest[g], kGuard) << "family " << f.name << " wrote before the span, n=" << n;
                    ASSERT_EQ(exact.dest[exact.dest.size() - 1 - g], kGuard)
                        << "family " << f.name << " wrote past the span, n=" << n;
                }
            }
        }
    }
}

TEST_F(SpanMembers, ExactMembersIgnoreTheCountArgument)
{
    std::mt19937 rng(99);
    g_CurrentAlphaRow = GetAlphaRow(200);
    for (const FamilyCase& f : kFamilies) {
        for (uint32_t n = 1; n <= 16; ++n) {
            Buffers base(rng, n, f.bytes);
            // Exact members must give the same result whether the count says n, 0 or 63.
            Buffers zero = base, big = base;
            f.call(base, n, n);
            f.call(zero, n, 0);
            f.call(big, n, 63);
            ASSERT_EQ(base.dest, zero.dest) << f.name << " n=" << n;
            ASSERT_EQ(base.dest, big.dest) << f.name << " n=" << n;
        }
    }
}

TEST_F(SpanMembers, FourLaneFormsAgreeWithPlainFormsBelowFourPixels)
{
    std::mt19937 rng(5);
    g_CurrentAlphaRow = GetAlphaRow(180);
    // Pairs of kFamilies positions, e.g. {12, 18} compares "13" with "19". Below four pixels no
    // full group exists, so each pair must agree.
    const std::pair<int, int> pairs[] = {{12, 18}, {13, 19}, {14, 20}, {15, 21}, {16, 22}, {17, 23}};
    for (auto [plain, quad] : pairs)
        for (uint32_t n = 1; n <= 3; ++n) {
            Buffers a(rng, n, 2);
            Buffers b = a;
            kFamilies[plain].call(a, n, n);
            kFamilies[quad].call(b, n, n);
            ASSERT_EQ(a.dest, b.dest) << kFamilies[plain].name << " vs " << kFamilies[quad].name << " n=" << n;
        }
}

TEST_F(SpanMembers, SevenPixelsOfFamily19SplitIntoOneGroupAndAPlainTail)
{
    uint16_t source[7], dest[7] = {};
    uint8_t coverage[7];
    for (int i = 0; i < 7; ++i) {
        source[i] = 0xFFFF;
        coverage[i] = 128;
    }
    // Half coverage on white over black: the first four pixels form a group giving 0x8410, that is
    // 16, 32, 16 per channel. The last three blend plainly to 15, 31, 15.
    g_SpanTables.f19[7](reinterpret_cast<uint8_t*>(dest), reinterpret_cast<const uint8_t*>(source), coverage, 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dest[i], 0x8410) << "pixel " << i;
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(dest[i], (15 << 11) | (31 << 5) | 15) << "pixel " << i;
}

TEST_F(SpanMembers, Family23ScalesGroupCoverageByTheLevel)
{
    g_CurrentAlphaRow = GetAlphaRow(255);
    uint16_t source[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t dest[5] = {};
    uint8_t coverage[5] = {255, 4, 255, 4, 255};
    // At level 255 the expected weights are 254 for coverage 255 and 3 for coverage 4.
    g_SpanTables.f23[5](reinterpret_cast<uint8_t*>(dest), reinterpret_cast<const uint8_t*>(source), coverage, 5);
    EXPECT_EQ(dest[0], 0xFFFF);  // weight 254 reaches the source
    EXPECT_EQ(dest[1], 0x0000);  // weight 3 keeps the destination
    EXPECT_EQ(dest[4], (30 << 11) | (62 << 5) | 30);  // the tail pixel blends plainly at row[255]
}

TEST_F(SpanMembers, TwentyFourBitEdgeCases)
{
    g_CurrentAlphaRow = GetAlphaRow(128);
    uint8_t dest[3] = {255, 255, 255};
    uint8_t source[3] = {0, 0, 0};
    // At level 128, putting black over white gives 128, while white over black gives 127.
    g_SpanTables.f29[1](dest, source, 1);
    EXPECT_EQ(dest[0], 128);
    uint8_t dest2[3] = {0, 0, 0};
    uint8_t source2[3] = {255, 255, 255};
    g_SpanTables.f29[1](dest2, source2, 1);
    EXPECT_EQ(dest2[0], 127);

    // A fill starting at an odd address leaves n identical pixels.
    std::vector<uint8_t> row(3 * 16 + 2, 0);
    // Bytes 11, 22, 33 are written in that order per pixel from offset 1. row[0] and row[49] sit
    // just outside the 48-byte span and must stay zero.
    g_SpanTables.f26[16](row.data() + 1, 0x00332211, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(row[1 + 3 * i], 0x11);
        EXPECT_EQ(row[2 + 3 * i], 0x22);
        EXPECT_EQ(row[3 + 3 * i], 0x33);
    }
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[49], 0);
}

TEST_F(SpanMembers, RunTimeTablesHoldTheGeneralRoutineEverywhere)
{
    // In the run-time tables every count maps to entry 0, the general routine.
    for (uint32_t n = 1; n < 64; ++n) {
        EXPECT_EQ(g_RunTimeSpans.index8To565[n], g_RunTimeSpans.index8To565[0]);
        EXPECT_EQ(g_RunTimeSpans.rgb565To32Coverage[n], g_RunTimeSpans.rgb565To32Coverage[0]);
    }
    // Family 19 has exact members only up to 17; from 18 up each entry must equal entry 17.
    for (uint32_t n = 18; n < 64; ++n)
        EXPECT_EQ(g_SpanTables.f19[n], g_SpanTables.f19[17]);
}

} // namespace
