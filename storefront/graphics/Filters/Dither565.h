// The error diffusion towards 5-6-5 levels over a whole block of pixels, in one tight loop, whole or
// a stretch of pixels at a time.
#pragma once

// SSE2 is part of every x86-64 processor, the only kind this builds for.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// Gives exactly the levels that ErrorDiffusionDither::PickLevels565 gives pixel after pixel (same
// float operations in the same order, the same ring and retry guard), without its per-pixel calls
// and indirections: converting a picture was a quarter of a fresh catalogue visit. Pixels are
// blue, green, red bytes `step` apart (3 or 4); `sink(i, r5, g6, b5)` receives pixel i's levels
// after the pixel has been read, so it may overwrite the pixel in place. False when memory runs
// out (nothing was given to the sink).
// It takes the three channels side by side in one vector (red, green, blue, a lane kept at zero):
// every channel goes through the same float operations, in the same order, as when taken one at a
// time, so the levels are the same to the bit; the ring slots hold the three carried errors
// together. The retry guard's distance is summed lane by lane in channel order as before, and is
// skipped when the threshold is one no distance can pass (each channel lies in 0..1, so the
// squared distance is at most 3). Dither565Steps takes the block a stretch at a time (its state
// carried between the calls), with the same levels; DitherBlockTo565 takes it whole.
template <class Sink>
class Dither565Steps {
public:
    Dither565Steps(const uint8_t* pixels, size_t step, size_t count, uint32_t width, float threshold, Sink sink)
        : m_pixels(pixels), m_step(step), m_count(count), m_w(width == 0 ? 1 : width), m_n(m_w + 1),
          m_rings(new (std::nothrow) float[static_cast<size_t>(m_w + 1) * 4]()), m_sink(sink)
    {
        // The same divisions as the per-pixel path, made once a block.
        for (uint32_t k = 0; k < 256; ++k)
            m_unit[k] = k / 255.0f;
        for (uint32_t k = 0; k < 32; ++k)
            m_level31[k] = k / 31.0f;
        for (uint32_t k = 0; k < 64; ++k)
            m_level63[k] = k / 63.0f;
        m_thresholdSquared = threshold * threshold;
        m_guarded = !(m_thresholdSquared >= 3.0f);
    }
    // False when memory ran out (then nothing is given to the sink).
    bool Ok() const { return m_rings != nullptr; }
    // Up to `pixels` more pixels, in order; true once the whole block is done.
    bool Continue(size_t pixels)
    {
        if (m_rings == nullptr)
            return true;
        float* const ring = m_rings.get();
        const uint32_t n = m_n, w = m_w;
        const float thresholdSquared = m_thresholdSquared;
        const bool guarded = m_guarded;
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        const __m128 scale = _mm_setr_ps(31.0f, 63.0f, 31.0f, 0.0f);
        const __m128 k7 = _mm_set1_ps(7.0f / 16.0f), k3 = _mm_set1_ps(3.0f / 16.0f);
        const __m128 k5 = _mm_set1_ps(5.0f / 16.0f), k1 = _mm_set1_ps(1.0f / 16.0f);
        const float* const level31 = m_level31;
        const float* const level63 = m_level63;
        const float* const unit = m_unit;
        auto levels = [&](__m128 v, uint32_t (&out)[4], __m128& chosen) {
            alignas(16) int32_t l[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_cvttps_epi32(_mm_mul_ps(v, scale)));
            out[0] = static_cast<uint32_t>(l[0]);
            out[1] = static_cast<uint32_t>(l[1]);
            out[2] = static_cast<uint32_t>(l[2]);
            chosen = _mm_setr_ps(level31[out[0]], level63[out[1]], level31[out[2]], 0.0f);
        };
        uint32_t position = m_position, column = m_column;
        const size_t end = pixels < m_count - m_next ? m_next + pixels : m_count;
        for (size_t i = m_next; i < end; ++i) {
            const uint8_t* in = m_pixels + i * m_step;
            const __m128 incoming = _mm_setr_ps(unit[in[2]], unit[in[1]], unit[in[0]], 0.0f);
            float* const slot = ring + static_cast<size_t>(position) * 4;
            __m128 adjusted = _mm_sub_ps(incoming, _mm_loadu_ps(slot));
            _mm_storeu_ps(slot, zero);
            adjusted = _mm_min_ps(_mm_max_ps(adjusted, zero), one);
            if (++position == n)
                position = 0;
            const uint32_t pixelColumn = column;
            if (++column == w)
                column = 0;
            uint32_t level[4];
            __m128 chosen;
            levels(adjusted, level, chosen);
            if (guarded) {
                const __m128 d = _mm_sub_ps(incoming, chosen);
                alignas(16) float squares[4];
                _mm_store_ps(squares, _mm_mul_ps(d, d));
                float distance = 0.0f;
                distance += squares[0];
                distance += squares[1];
                distance += squares[2];
                if (distance > thresholdSquared) {
                    adjusted = incoming;
                    levels(adjusted, level, chosen);
                }
            }
            const uint32_t p = position;
            auto back = [n, p](uint32_t k) { return p >= k ? p - k : p + n - k; };
            const bool left = pixelColumn != 0, right = pixelColumn + 1 != w;
            const __m128 e = _mm_sub_ps(chosen, adjusted);
            // The slots may coincide on narrow pictures: each is read and written in the same turn as
            // one channel at a time would.
            auto carry = [ring, e](uint32_t at, __m128 k) {
                float* q = ring + static_cast<size_t>(at) * 4;
                _mm_storeu_ps(q, _mm_add_ps(_mm_loadu_ps(q), _mm_mul_ps(e, k)));
            };
            carry(p, k7);
            if (left)
                carry(back(3), k3);
            carry(back(2), k5);
            if (right)
                carry(back(1), k1);
            m_sink(i, level[0], level[1], level[2]);
        }
        m_position = position;
        m_column = column;
        m_next = end;
        return m_next == m_count;
    }

private:
    const uint8_t* m_pixels;
    size_t m_step;
    size_t m_count;
    uint32_t m_w;
    uint32_t m_n;
    std::unique_ptr<float[]> m_rings;
    Sink m_sink;
    float m_unit[256];
    float m_level31[32];
    float m_level63[64];
    float m_thresholdSquared = 0.0f;
    bool m_guarded = true;
    uint32_t m_position = 0;
    uint32_t m_column = 0;
    size_t m_next = 0;
};

template <class Sink>
bool DitherBlockTo565(const uint8_t* pixels, size_t step, size_t count, uint32_t width, float threshold, Sink sink)
{
    Dither565Steps<Sink> steps(pixels, step, count, width, threshold, sink);
    if (!steps.Ok())
        return false;
    (void)steps.Continue(count);
    return true;
}
