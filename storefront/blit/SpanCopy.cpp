// Span families that copy, store or look up pixels: 8-bit copies and shading, 16-bit and 24-bit copies,
// and the run-time conversions from indices and 5-6-5 values.
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"
#include "storefront/blit/CPalette.h"

namespace SpanParts {
namespace {

// Plain byte copy. memcpy needs source and destination runs that do not overlap.
SPAN_INLINE void Copy8(uint8_t* d, const uint8_t* s, uint32_t n) { std::memcpy(d, s, n); }
// Only the low byte of v is stored, n times.
SPAN_INLINE void Store8(uint8_t* d, uint32_t v, uint32_t n) { std::memset(d, static_cast<int>(v & 0xFF), n); }

// The shading families read their table at the call; with no table they leave the row as it is.
enum class Shade { OneDestFirst, ZeroDestFirst, ZeroSourceFirst, OneSourceFirst };

// Picks the table by variant: the two One variants read GetShadeTable1 and the two Zero variants
// read GetShadeTable0. The table is fetched on every call, so a change of table applies from the
// next span.
template <Shade S>
SPAN_INLINE const uint8_t* ShadeTable()
{
    if constexpr (S == Shade::OneDestFirst || S == Shade::OneSourceFirst)
        return GetShadeTable1().table;
    else
        return GetShadeTable0().table;
}

// Indexes a 256 x 256 table. DestFirst variants use the destination byte as the row and
// SourceFirst variants use the source byte; for d = 3 and s = 5 that is entry 773 or entry 1283.
template <Shade S>
SPAN_INLINE uint8_t ShadeOf(const uint8_t* table, uint32_t d, uint32_t s)
{
    if constexpr (S == Shade::OneDestFirst || S == Shade::ZeroDestFirst)
        return table[d * 256 + s];
    else
        return table[s * 256 + d];
}

template <Shade S>
SPAN_INLINE void ShadeLiteral(uint8_t* d, const uint8_t* s, uint32_t n)
{
    const uint8_t* table = ShadeTable<S>();
    // With no table, returns before touching the row, so the row is left as it was.
    if (table == nullptr)
        return;
    // Works in place: each destination byte is read as an index before it is overwritten.
    for (uint32_t k = 0; k < n; ++k)
        d[k] = ShadeOf<S>(table, d[k], s[k]);
}

template <Shade S>
SPAN_INLINE void ShadeRepeat(uint8_t* d, uint32_t v, uint32_t n)
{
    const uint8_t* table = ShadeTable<S>();
    if (table == nullptr)
        return;
    // The repeat value's low byte stands as the source index for every pixel.
    for (uint32_t k = 0; k < n; ++k)
        d[k] = ShadeOf<S>(table, d[k], v & 0xFF);
}

SPAN_INLINE void Copy16(uint8_t* d, const uint8_t* s, uint32_t n) { std::memcpy(d, s, 2 * n); }

// Each pixel stores the low 16 bits of v through memcpy, so d needs no alignment.
SPAN_INLINE void Store16Run(uint8_t* d, uint32_t v, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        Store16(d + 2 * k, v);
}

SPAN_INLINE void Copy24(uint8_t* d, const uint8_t* s, uint32_t n) { std::memcpy(d, s, 3 * n); }

// The first pixel is stored, then bytes are copied forward one at a time from three places back, so
// the run ends as n copies of the pixel.
SPAN_INLINE void Fill24(uint8_t* d, uint32_t v, uint32_t n)
{
    // An empty run must write nothing; without this return, the first pixel's three bytes would
    // still be stored.
    if (n == 0)
        return;
    d[0] = static_cast<uint8_t>(v);
    d[1] = static_cast<uint8_t>(v >> 8);
    d[2] = static_cast<uint8_t>(v >> 16);
    // Source and destination overlap on purpose, so memcpy cannot be used here. For n = 2, bytes 3
    // to 5 copy bytes 0 to 2 that were just written, giving two equal pixels.
    for (uint32_t i = 3; i < 3 * n; ++i)
        d[i] = d[i - 3];
}

SPAN_INLINE void Index8To565(uint8_t* d, const uint8_t* s, uint32_t n)
{
    // Each 8-bit index selects a 16-bit value from g_EightTo16, written as two destination bytes
    // per pixel.
    for (uint32_t k = 0; k < n; ++k)
        Store16(d + 2 * k, g_EightTo16[s[k]]);
}

SPAN_INLINE void Index8To565Repeat(uint8_t* d, uint32_t v, uint32_t n) { Store16Run(d, g_EightTo16[v & 0xFF], n); }

// Bits 0 to 4 widen into byte 0, bits 5 to 10 into byte 1 and bits 11 to 15 into byte 2. For p =
// 0xF800 that reads kFiveToEight[0], kSixToEight[0] and kFiveToEight[31].
SPAN_INLINE void Put565As24(uint8_t* d, uint32_t p)
{
    d[0] = static_cast<uint8_t>(kFiveToEight[p & 31]);
    d[1] = static_cast<uint8_t>(kSixToEight[(p >> 5) & 63]);
    d[2] = static_cast<uint8_t>(kFiveToEight[(p >> 11) & 31]);
}

SPAN_INLINE void Rgb565To24(uint8_t* d, const uint8_t* s, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        Put565As24(d + 3 * k, Load16(s + 2 * k));
}

// Coverage form of the conversion: the coverage pointer is taken and ignored.
SPAN_INLINE void Rgb565To24Coverage(uint8_t* d, const uint8_t* s, const uint8_t*, uint32_t n) { Rgb565To24(d, s, n); }

SPAN_INLINE void Rgb565To24Repeat(uint8_t* d, uint32_t v, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        Put565As24(d + 3 * k, v & 0xFFFF);
}

SPAN_INLINE void Rgb565To24RepeatCoverage(uint8_t* d, uint32_t v, uint32_t, uint32_t n) { Rgb565To24Repeat(d, v, n); }

SPAN_INLINE void Rgb565To32(uint8_t* d, const uint8_t* s, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        Put565As24(d + 4 * k, Load16(s + 2 * k));
        // Byte 3 of each 4-byte pixel is set to 255; the coverage forms below store the coverage
        // byte there instead.
        d[4 * k + 3] = 255;
    }
}

SPAN_INLINE void Rgb565To32Repeat(uint8_t* d, uint32_t v, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        Put565As24(d + 4 * k, v & 0xFFFF);
        d[4 * k + 3] = 255;
    }
}

SPAN_INLINE void Rgb565To32Coverage(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        Put565As24(d + 4 * k, Load16(s + 2 * k));
        d[4 * k + 3] = c[k];
    }
}

SPAN_INLINE void Rgb565To32RepeatCoverage(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        Put565As24(d + 4 * k, v & 0xFFFF);
        // Only the low byte of the run's coverage becomes the fourth byte.
        d[4 * k + 3] = static_cast<uint8_t>(c);
    }
}

} // namespace

// Fills static families 1 to 12, 25 and 26; the blend families come from Fill565Families and
// Fill24Families.
void FillCopyFamilies(StaticSpanTables& t)
{
    FillStatic<Literal<&Copy8>>(t.f1);
    FillStatic<Repeat<&Store8>>(t.f2);
    FillStatic<Literal<&ShadeLiteral<Shade::OneDestFirst>>>(t.f3);
    FillStatic<Repeat<&ShadeRepeat<Shade::OneDestFirst>>>(t.f4);
    FillStatic<Literal<&ShadeLiteral<Shade::ZeroDestFirst>>>(t.f5);
    FillStatic<Repeat<&ShadeRepeat<Shade::ZeroDestFirst>>>(t.f6);
    FillStatic<Literal<&ShadeLiteral<Shade::ZeroSourceFirst>>>(t.f7);
    FillStatic<Repeat<&ShadeRepeat<Shade::ZeroSourceFirst>>>(t.f8);
    FillStatic<Literal<&ShadeLiteral<Shade::OneSourceFirst>>>(t.f9);
    FillStatic<Repeat<&ShadeRepeat<Shade::OneSourceFirst>>>(t.f10);
    FillStatic<Literal<&Copy16>>(t.f11);
    FillStatic<Repeat<&Store16Run>>(t.f12);
    FillStatic<Literal<&Copy24>>(t.f25);
    FillStatic<Repeat<&Fill24>>(t.f26);
}

// Writes the global run-time tables and finishes with the 24-to-32 tables from Fill24To32Tables.
void FillRunTimeTables()
{
    RunTimeSpanTables& t = g_RunTimeSpans;
    FillRunTime<Literal<&Index8To565>>(t.index8To565);
    FillRunTime<Repeat<&Index8To565Repeat>>(t.index8To565Repeat);
    FillRunTime<Literal<&Rgb565To24>>(t.rgb565To24);
    FillRunTime<LiteralCoverage<&Rgb565To24Coverage>>(t.rgb565To24Coverage);
    FillRunTime<Repeat<&Rgb565To24Repeat>>(t.rgb565To24Repeat);
    FillRunTime<RepeatCoverage<&Rgb565To24RepeatCoverage>>(t.rgb565To24RepeatCoverage);
    FillRunTime<Literal<&Rgb565To32>>(t.rgb565To32);
    FillRunTime<Repeat<&Rgb565To32Repeat>>(t.rgb565To32Repeat);
    FillRunTime<LiteralCoverage<&Rgb565To32Coverage>>(t.rgb565To32Coverage);
    FillRunTime<RepeatCoverage<&Rgb565To32RepeatCoverage>>(t.rgb565To32RepeatCoverage);
    Fill24To32Tables(t);
}

} // namespace SpanParts
