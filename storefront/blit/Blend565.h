// The two 5-6-5 blends (the plain truncating one and the four-lane rounding step) and the byte blend.
#pragma once

#include <cstdint>

// Plain blend of s into d at weight a (0-255): each channel d + floor((s - d) x k / 32 or / 64).
// With a = 255 it keeps 1/32 (1/64) of the difference; callers that want a copy copy.
inline uint32_t Blend565Plain(uint32_t s, uint32_t d, uint32_t a)
{
    int32_t kRB = static_cast<int32_t>(a >> 3);
    int32_t kG = static_cast<int32_t>(a >> 2);
    int32_t sr = s >> 11, sg = (s >> 5) & 63, sb = s & 31;
    int32_t dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
    int32_t r = dr + (((sr - dr) * kRB) >> 5);  // arithmetic shift floors toward minus infinity
    int32_t g = dg + (((sg - dg) * kG) >> 6);
    int32_t b = db + (((sb - db) * kRB) >> 5);
    return static_cast<uint32_t>((r << 11) | (g << 5) | b);
}

// Byte blend of s into d at weight w (0-255): d + trunc((s - d) x w / 256), the division toward zero.
inline uint8_t BlendByte(uint32_t s, uint32_t d, uint32_t w)
{
    int32_t diff = static_cast<int32_t>(s) - static_cast<int32_t>(d);
    return static_cast<uint8_t>(static_cast<int32_t>(d) + diff * static_cast<int32_t>(w) / 256);
}

// The four-pixel step on 16-bit lanes: red and blue (s x k + d x (31 - k) + 16) folded by x + (x >> 5),
// green likewise on 63 steps; rounds to nearest and reaches the source at weight 255.
// The SSE2 form; source, dest and weights are four consecutive values in memory order.
void Blend565Quad(const uint16_t source[4], uint16_t dest[4], const uint16_t weights[4]);
// The same lane arithmetic written out per lane: the reference the SSE2 form is tested against.
uint32_t Blend565QuadLane(uint32_t s, uint32_t d, uint32_t w);
