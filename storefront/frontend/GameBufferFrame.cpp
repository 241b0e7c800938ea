// The game-buffer frame: borrowing the buffer and copying into rows addressed by byte pitch.
#include "storefront/frontend/GameBufferFrame.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/Rgb555Registry.h"

// Maps a buffer mode to its bits per pixel by indexing kBits, so mode 3 gives 24; only mode 1
// takes the 5-5-5 registry, and every other mode up to 4, palette mode 0 included, takes the
// normal one.
bool GetBufferModeLayout(uint16_t mode, uint32_t& bitsPerPixel, ConverterRegistry*& registry) {
    static constexpr uint32_t kBits[] = {8, 16, 16, 24, 32};
    if (mode > 4) return false;
    bitsPerPixel = kBits[mode];
    registry = mode == 1 ? static_cast<ConverterRegistry*>(&Rgb555Registry::Instance())
                         : static_cast<ConverterRegistry*>(&NormalRegistry::Instance());
    return true;
}

// Reads exactly 768 bytes as 256 red, green, blue triples; a null pointer returns at once and
// leaves the existing map as it is.
void BuildGamePaletteMap(const uint8_t* rgbTriples) {
    if (rgbTriples == nullptr) return;
    CPalette colours;
    colours.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i) colours.SetEntry(i, rgbTriples[3 * i], rgbTriples[3 * i + 1], rgbTriples[3 * i + 2]);
    CPalette& map = Get565ToIndexMap();
    CPalette::Build565ToIndexMap(map, colours);
    // The colours go with this call; the map must not keep pointing at them.
    map.source = nullptr;
}

bool CGameBufferFrame::Attach(uint8_t* buffer, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                              int32_t bytePitch) {
    // Pixels are freed before any check, so a failed call leaves the frame with nothing attached.
    FreePixels();
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    if (buffer == nullptr || bytePitch < 1 || bytesPerPixel == 0) return false;
    const uint32_t pitch = static_cast<uint32_t>(bytePitch);
    // Whole pixels per row, rounded down: a 24-bit buffer with a 1000-byte pitch holds 333, so a
    // requested width of 400 narrows to 333.
    const uint32_t pixelPitch = pitch / bytesPerPixel;
    if (width > pixelPitch) width = pixelPitch;
    if (width > 0xFFFF) width = 0xFFFF;
    if (height > 0xFFFF) height = 0xFFFF;
    m_buffer = buffer;
    m_bytePitch = pitch;
    m_rows.assign(height < 2 ? 2 : height, 0);
    // Row offsets are counted in pixels and are only exact when the pitch divides evenly; in the
    // 1000-byte example, row 3 starts at pixel 999, which is byte 2997 instead of byte 3000.
    for (uint32_t y = 0; y < m_rows.size(); ++y) m_rows[y] = y * pixelPitch;
    uint8_t* planes[5] = {buffer, nullptr, nullptr, nullptr, nullptr};
    uint32_t* rows[5] = {m_rows.data(), nullptr, nullptr, nullptr, nullptr};
    AdoptPlanes(width, height, PixelFormat::DepthBits(bitsPerPixel) | PixelFormat::kBorrowed, planes, rows);
    return true;
}

void CGameBufferFrame::BlitConverted(const CFrameInterface* source, const Rect& sourceRect, const Rect& destRect,
                                     ConverterRegistry* registry) {
    const uint32_t bytesPerPixel = GetBytesPerPixel();
    // An evenly dividing pitch makes the pixel row table exact, so the base copy is used.
    if (bytesPerPixel == 0 || m_bytePitch % bytesPerPixel == 0) {
        CFrame::BlitConverted(source, sourceRect, destRect, registry);
        return;
    }
    const PixelView from = source->GetPixelView();
    const PixelView whole = GetPixelView();
    ConverterRoutine routine = registry->SelectFor(&from, &whole);
    if (routine == nullptr) return;
    // Each row becomes a one-row view that starts at its own byte offset.
    static const uint32_t kOneRow[2] = {0, 0};
    // Destination row y is taken from source row sourceRect.y1 + (y - destRect.y1).
    for (int32_t y = destRect.y1; y < destRect.y2; ++y) {
        const int32_t k = y - destRect.y1;
        PixelView row(m_buffer + static_cast<size_t>(y) * m_bytePitch, kOneRow, whole.GetPitch(), whole.GetFormat());
        row.SetSize(whole.GetWidth(), 1);
        const Rect s{sourceRect.x1, sourceRect.y1 + k, sourceRect.x2, sourceRect.y1 + k + 1};
        const Rect d{destRect.x1, 0, destRect.x2, 1};
        routine(&from, &s, &row, &d, registry);
    }
}
