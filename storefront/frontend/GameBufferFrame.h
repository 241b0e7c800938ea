// The game's back buffer seen as a frame for one copy: borrowed pixels in one of the five buffer modes.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/graphics/CFrame.h"

class ConverterRegistry;

// Bits per pixel and the blit type of a buffer mode (0 palette, 1 5-5-5, 2 5-6-5, 3 24-bit, 4 32-bit);
// false for any other mode.
bool GetBufferModeLayout(uint16_t mode, uint32_t& bitsPerPixel, ConverterRegistry*& registry);

// Rebuilds the 5-6-5 to index map that copies into 8-bit buffers look every pixel up in, from the
// game's 256 colours (768 bytes of red, green, blue).
void BuildGamePaletteMap(const uint8_t* rgbTriples);

class CGameBufferFrame : public CFrame {
public:
    CGameBufferFrame() = default;

    // Borrows the buffer as width x height pixels whose rows lie bytePitch bytes apart. A pitch too
    // short for the width narrows the frame to the whole pixels a row holds, so no copy runs into the
    // next row or past the buffer's end. False (nothing attached) for a null buffer or a pitch below 1.
    bool Attach(uint8_t* buffer, uint32_t width, uint32_t height, uint32_t bitsPerPixel, int32_t bytePitch);

    // Rows are addressed by their byte pitch: a 24-bit buffer's rows may be padded to a length that
    // is no whole number of pixels.
    void BlitConverted(const CFrameInterface* source, const Rect& sourceRect, const Rect& destRect,
                       ConverterRegistry* registry) override;

private:
    uint8_t* m_buffer = nullptr;
    uint32_t m_bytePitch = 0;
    std::vector<uint32_t> m_rows;
};
