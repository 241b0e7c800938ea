// Error diffusion with a retry guard: towards a palette's entries or towards 5-6-5 levels.
#include <cmath>

#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/ColourQuantiser.h"

// Width 0 is treated as 1, so the ring always has at least two slots.
ErrorDiffusionDither::ErrorDiffusionDither(uint32_t width, float threshold, const CPalette* colourPalette,
                                           CPalette* searchPalette)
    : m_width(width == 0 ? 1 : width),
      m_ringLength(m_width + 1),
      m_threshold(threshold),
      m_thresholdSquared(threshold * threshold),
      m_colourPalette(colourPalette),
      m_searchPalette(searchPalette)
{
    for (auto& ring : m_rings)
        ring.assign(m_ringLength, 0.0f);
}

void ErrorDiffusionDither::AddError(float& red, float& green, float& blue)
{
    // For each channel, the error carried into this slot is subtracted and the slot is cleared for
    // reuse. The result is clamped to 0..1; the raw input is kept for the retry guard.
    float* c[3] = {&red, &green, &blue};
    for (int i = 0; i < 3; ++i) {
        m_incoming[i] = *c[i];
        *c[i] -= m_rings[i][m_position];
        m_rings[i][m_position] = 0.0f;
        if (*c[i] < 0.0f)
            *c[i] = 0.0f;
        else if (*c[i] > 1.0f)
            *c[i] = 1.0f;
        m_adjusted[i] = *c[i];
    }
    // Counters wrap by comparison: a division per pixel was most of the dither's time.
    if (++m_position == m_ringLength)
        m_position = 0;
    // The column is taken before it advances so that DistributeError knows whether the pixel sits
    // on a row edge.
    m_pixelColumn = m_column;
    if (++m_column == m_width)
        m_column = 0;
    // Each pixel gets at most one retry.
    m_retried = false;
}

bool ErrorDiffusionDither::DistributeError(float& red, float& green, float& blue)
{
    float* c[3] = {&red, &green, &blue};
    // On the first pick, if the chosen colour is farther than the threshold from the raw input,
    // the input itself becomes the target and nothing is carried. The caller then picks again.
    // With a threshold of 0.5, a squared distance above 0.25 triggers this.
    if (!m_retried) {
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i)
            distance += (m_incoming[i] - *c[i]) * (m_incoming[i] - *c[i]);
        if (distance > m_thresholdSquared) {
            m_retried = true;
            for (int i = 0; i < 3; ++i)
                *c[i] = m_adjusted[i] = m_incoming[i];
            return true;
        }
    }
    // The ring is one longer than a row, so the pixels below-left, below and below-right of this
    // one sit three, two and one places behind the next pixel's slot.
    const uint32_t n = m_ringLength, p = m_position;
    auto back = [n, p](uint32_t k) { return p >= k ? p - k : p + n - k; };
    const bool left = m_pixelColumn != 0, right = m_pixelColumn + 1 != m_width;
    const uint32_t belowLeft = left ? back(3) : 0, below = back(2), belowRight = back(1);
    for (int i = 0; i < 3; ++i) {
        // The error is the chosen colour minus the target. AddError subtracts it later, so a pick
        // that came out too bright darkens the pixels that follow. The weights 7, 3, 5 and 1
        // sixteenths add up to the whole error.
        float e = *c[i] - m_adjusted[i];
        float* ring = m_rings[i].data();
        ring[p] += e * (7.0f / 16.0f);
        if (left)
            ring[belowLeft] += e * (3.0f / 16.0f);
        ring[below] += e * (5.0f / 16.0f);
        if (right)
            ring[belowRight] += e * (1.0f / 16.0f);
    }
    return false;
}

uint32_t ErrorDiffusionDither::PickIndex(float red, float green, float blue)
{
    AddError(red, green, blue);
    uint32_t index = 0;
    do {
        // Without a search palette every pixel gets index 0.
        index = m_searchPalette == nullptr
                    ? 0
                    : m_searchPalette->FindNearest(static_cast<uint32_t>(std::lround(red * 255.0f)),
                                                   static_cast<uint32_t>(std::lround(green * 255.0f)),
                                                   static_cast<uint32_t>(std::lround(blue * 255.0f)), 1, 256);
        uint32_t r = 0, g = 0, b = 0;
        // When the colour palette is missing or is not a colour table, the pick counts as black.
        if (m_colourPalette != nullptr && m_colourPalette->table != nullptr && m_colourPalette->kind == CPalette::kColours)
            m_colourPalette->GetEntry(index, r, g, b);
        red = r / 255.0f;
        green = g / 255.0f;
        blue = b / 255.0f;
    } while (DistributeError(red, green, blue));
    return index;
}

void ErrorDiffusionDither::PickLevels565(float red, float green, float blue, uint32_t& r5, uint32_t& g6, uint32_t& b5)
{
    AddError(red, green, blue);
    do {
        // Levels truncate, so a red of 0.5 gives 15 (15.5 truncated).
        r5 = static_cast<uint32_t>(red * 31.0f);
        g6 = static_cast<uint32_t>(green * 63.0f);
        b5 = static_cast<uint32_t>(blue * 31.0f);
        red = r5 / 31.0f;
        green = g6 / 63.0f;
        blue = b5 / 31.0f;
    } while (DistributeError(red, green, blue));
}
