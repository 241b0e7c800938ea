// 5-5-5 converters: palette index and 24-bit sources, the 5-6-5 conversion in plain and SSE2 forms,
// and the saturating add and subtract on 5-bit channels.
#include <emmintrin.h>

#include <cstring>

#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/Rgb555Registry.h"
#include "storefront/blit/SpanMembers.h"

using SpanParts::Load16;
using SpanParts::Store16;

namespace {

// Saturation tables, one field each: entry v of the additive table is min(v, 31) and entry d + 32 of
// the subtractive table max(d, 0), for channel sums v of 0 to 63 and differences d of -32 to 31.
struct Saturation {
    uint16_t add[3][64];
    uint16_t subtract[3][64];
    constexpr Saturation() : add(), subtract()
    {
        const uint32_t shifts[3] = {0, 5, 10};
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t v = 0; v < 64; ++v) {
                add[c][v] = static_cast<uint16_t>((v > 31 ? 31 : v) << shifts[c]);
                subtract[c][v] = static_cast<uint16_t>((v < 32 ? 0 : v - 32) << shifts[c]);
            }
    }
};
constexpr Saturation kSaturation{};

uint32_t Add555(uint32_t p, uint32_t amount)
{
    return kSaturation.add[0][(p & 31) + amount] | kSaturation.add[1][((p >> 5) & 31) + amount] |
           kSaturation.add[2][((p >> 10) & 31) + amount];
}

uint32_t Subtract555(uint32_t p, uint32_t amount)
{
    return kSaturation.subtract[0][(p & 31) + 32 - amount] | kSaturation.subtract[1][((p >> 5) & 31) + 32 - amount] |
           kSaturation.subtract[2][((p >> 10) & 31) + 32 - amount];
}

// Walks the rectangle (the alpha row is published, though nothing here blends) and calls row(dest,
// source, width) for each row.
template <uint32_t SourceBytes, typename Row>
void EachRow(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry, Row row)
{
    AlphaRowScope scope(registry);
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, SourceBytes, 2))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        row(walk.dest, walk.source, walk.width);
}

} // namespace

namespace Rgb555Routines {

void Convert565To555RowPlain(uint8_t* dest, const uint8_t* source, uint32_t count)
{
    uint32_t k = 0;
    for (; k < count && (reinterpret_cast<uintptr_t>(dest + 2 * k) & 3) != 0; ++k)
        Store16(dest + 2 * k, Rgb565To555Pixel(Load16(source + 2 * k)));
    // Two pixels per word: the same masks on both halves of the word shifted right by one, so no bit
    // crosses from one pixel into the other.
    for (; k + 2 <= count; k += 2) {
        uint32_t w;
        std::memcpy(&w, source + 2 * k, 4);
        w = ((w >> 1) & 0x7FE07FE0u) | (w & 0x001F001Fu);
        std::memcpy(dest + 2 * k, &w, 4);
    }
    for (; k < count; ++k)
        Store16(dest + 2 * k, Rgb565To555Pixel(Load16(source + 2 * k)));
}

void Convert565To555RowSse2(uint8_t* dest, const uint8_t* source, uint32_t count)
{
    const __m128i high = _mm_set1_epi16(0x7FE0);
    const __m128i low = _mm_set1_epi16(0x001F);
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * k));
        __m128i r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 1), high), _mm_and_si128(v, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 2 * k), r);
    }
    for (; k < count; ++k)
        Store16(dest + 2 * k, Rgb565To555Pixel(Load16(source + 2 * k)));
}

void Index8To555(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    EachRow<1>(s, sr, d, dr, registry, [](uint8_t* out, const uint8_t* in, uint32_t n) {
        for (uint32_t x = 0; x < n; ++x)
            Store16(out + 2 * x, g_EightTo555[in[x]]);
    });
}

void Rgb24To555(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    EachRow<3>(s, sr, d, dr, registry, [](uint8_t* out, const uint8_t* in, uint32_t n) {
        for (uint32_t x = 0; x < n; ++x, in += 3)
            Store16(out + 2 * x, PackRgb555(in[2], in[1], in[0]));
    });
}

void Rgb565To555(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    EachRow<2>(s, sr, d, dr, registry, &Convert565To555RowPlain);
}

void Rgb565To555Simd(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    EachRow<2>(s, sr, d, dr, registry, &Convert565To555RowSse2);
}

void AddAmount(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    const uint32_t amount = GetAdditiveAmount();
    EachRow<2>(s, sr, d, dr, registry, [amount](uint8_t* out, const uint8_t* in, uint32_t n) {
        for (uint32_t x = 0; x < n; ++x)
            Store16(out + 2 * x, Add555(Rgb565To555Pixel(Load16(in + 2 * x)), amount));
    });
}

void SubtractAmount(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    const uint32_t amount = GetSubtractiveAmount();
    EachRow<2>(s, sr, d, dr, registry, [amount](uint8_t* out, const uint8_t* in, uint32_t n) {
        for (uint32_t x = 0; x < n; ++x)
            Store16(out + 2 * x, Subtract555(Rgb565To555Pixel(Load16(in + 2 * x)), amount));
    });
}

} // namespace Rgb555Routines
