// Colour reduction: the 6-bit colour histogram, the variance-splitting palette quantiser, the ditherer.
#pragma once

#include <cstdint>
#include <vector>

class CFrameInterface;
class CPalette;

class ColourHistogram {
public:
    ColourHistogram();
    // The cell of (blue, green, red) bytes: blue is the slowest axis, red the fastest.
    static uint32_t CellOf(uint32_t blue, uint32_t green, uint32_t red)
    {
        return (blue >> 2) * 4096 + (green >> 2) * 64 + (red >> 2);
    }
    void Add(uint32_t blue, uint32_t green, uint32_t red) { ++m_counts[CellOf(blue, green, red)]; }
    // Counts the frame's width x height pixels from the start of its block (24 or 32 bits).
    void AddFrame(const CFrameInterface& frame);
    uint32_t At(uint32_t cell) const { return m_counts[cell]; }

private:
    std::vector<uint32_t> m_counts;
};

// Writes up to maxColours entries of three bytes (blue, green, red) and their number; 0 on
// success, 1 when the working arrays cannot be had (nothing written).
uint32_t QuantisePalette(const ColourHistogram& histogram, uint32_t maxColours, uint8_t* entries, uint32_t& count);

// Makes the palette a colour table, all black but entry 255 white, and quantises up to count
// colours into the entries from first on. Answers the quantiser's code.
uint32_t QuantiseInto(CPalette& palette, const ColourHistogram& histogram, uint32_t first, uint32_t count);

// Floyd-Steinberg error diffusion over a ring of width + 1 error values per channel, towards a
// palette or towards 5-6-5 levels; refuses to carry error into a pixel that it would move farther
// than the threshold from its own colour.
class ErrorDiffusionDither {
public:
    ErrorDiffusionDither(uint32_t width, float threshold, const CPalette* colourPalette, CPalette* searchPalette);

    // Colours are f32 0..1 in and out, in the order red, green, blue.
    void AddError(float& red, float& green, float& blue);
    [[nodiscard]] bool DistributeError(float& red, float& green, float& blue);
    // Palette mode: one pixel's entry among 1 ... 255 of the search palette.
    uint32_t PickIndex(float red, float green, float blue);
    // 5-6-5 mode: one pixel's levels (red and blue 0..31, green 0..63).
    void PickLevels565(float red, float green, float blue, uint32_t& r5, uint32_t& g6, uint32_t& b5);

private:
    uint32_t m_width;
    uint32_t m_ringLength;
    uint32_t m_position = 0;
    uint32_t m_column = 0;
    uint32_t m_pixelColumn = 0;  // the column of the pixel between AddError and DistributeError
    std::vector<float> m_rings[3];
    float m_adjusted[3] = {};
    float m_incoming[3] = {};
    float m_threshold;
    float m_thresholdSquared;
    bool m_retried = false;
    const CPalette* m_colourPalette;
    CPalette* m_searchPalette;
};
