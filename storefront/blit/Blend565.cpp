// The four-lane 5-6-5 blend step in its callable forms: SSE2 over memory, and one lane in plain code.
#include "storefront/blit/Blend565.h"

#include "storefront/blit/Blend565Sse2.h"

// Only the low 64 bits of each register are loaded and stored, so exactly four dest pixels change.
void Blend565Quad(const uint16_t source[4], uint16_t dest[4], const uint16_t weights[4])
{
    __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
    __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dest));
    __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), Blend565QuadSse2(s, d, w));
}

uint32_t Blend565QuadLane(uint32_t s, uint32_t d, uint32_t w)
{
    uint32_t kG = (w & 0xFF) >> 2;
    uint32_t kRB = kG >> 1;
    uint32_t cG = 63 - kG;
    uint32_t cRB = 31 - kRB;
    // Green is kept times 16 so the fold and shift land it in bits 5-10: green 63 at weight 255
    // gives x 64016, then (64016 + 1000) >> 5 = 2031, masked to 2016, that is 63 << 5.
    uint32_t x = ((s >> 1) & 0x3F0) * kG + ((d >> 1) & 0x3F0) * cG + 0x200;
    uint32_t green = ((x + (x >> 6)) >> 5) & 0x7E0;
    // Blue 31 at weight 255 gives y 977, then (977 + 30) >> 5 = 31.
    uint32_t y = (s & 31) * kRB + (d & 31) * cRB + 16;
    uint32_t blue = (y + (y >> 5)) >> 5;
    uint32_t z = ((s & 0xF800) >> 11) * kRB + ((d & 0xF800) >> 11) * cRB + 16;
    uint32_t red = ((z + (z >> 5)) >> 5) << 11;
    return blue | green | red;
}
