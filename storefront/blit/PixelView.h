// The plain record a converter reads and writes: pixel planes, row offsets, pitch, format word and palette.
#pragma once

#include <cstdint>

class CPalette;
namespace RunLengthCopy {
class DecodedRuns16;
}

// A view borrows every pointer; whoever builds it keeps the frame alive for the call. The pixel
// (x, y) of the first plane lies at pixels + (rowOffsets[y] + x) x bytes per pixel; rows step by pitch
// pixels. Run-length frames keep their codes in the first plane and up to four run blocks, each with
// its own row offsets (byte offsets of each row's first code).
class PixelView {
public:
    PixelView() = default;
    PixelView(uint8_t* pixels, const uint32_t* rowOffsets, uint32_t pitch, uint32_t format,
              const CPalette* palette = nullptr)
        : m_pixels(pixels), m_rowOffsets(rowOffsets), m_pitch(pitch), m_format(format), m_palette(palette)
    {
    }

    // The frame's size in pixels; routines that wrap, tile or test the frame's edges read it.
    void SetSize(uint32_t width, uint32_t height)
    {
        m_width = width;
        m_height = height;
    }

    // Block k (0 to 3); other numbers are ignored.
    void SetRunBlock(uint32_t k, uint8_t* codes, const uint32_t* rowOffsets)
    {
        if (k < 4) {
            m_blocks[k] = codes;
            m_blockRows[k] = rowOffsets;
        }
    }

    // The frame's runs decoded once (two-plane 16-bit frames whose owner keeps them), or null.
    void SetDecodedRuns(const RunLengthCopy::DecodedRuns16* runs) { m_decodedRuns = runs; }
    const RunLengthCopy::DecodedRuns16* GetDecodedRuns() const { return m_decodedRuns; }
    uint8_t* GetPixels() const { return m_pixels; }
    const uint32_t* GetRowOffsets() const { return m_rowOffsets; }
    uint32_t GetPitch() const { return m_pitch; }
    // Bits per pixel and flags, as PixelFormat reads them.
    uint32_t GetFormat() const { return m_format; }
    // The frame's own palette, which 8-bit sources fall back to; null when it has none.
    const CPalette* GetPalette() const { return m_palette; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint8_t* GetRunBlock(uint32_t k) const { return k < 4 ? m_blocks[k] : nullptr; }
    const uint32_t* GetRunRowOffsets(uint32_t k) const { return k < 4 ? m_blockRows[k] : nullptr; }

private:
    uint8_t* m_pixels = nullptr;
    const uint32_t* m_rowOffsets = nullptr;
    uint32_t m_pitch = 0;
    uint32_t m_format = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    const CPalette* m_palette = nullptr;
    uint8_t* m_blocks[4] = {nullptr, nullptr, nullptr, nullptr};
    const uint32_t* m_blockRows[4] = {nullptr, nullptr, nullptr, nullptr};
    const RunLengthCopy::DecodedRuns16* m_decodedRuns = nullptr;
};
