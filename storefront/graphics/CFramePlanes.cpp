// Handing whole planes to a frame and asking for their sizes: the encoder's and the file reader's door.
#include <cstdlib>
#include <cstring>

#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"

void CFrame::AdoptPlanes(uint32_t width, uint32_t height, uint32_t format, uint8_t* const planes[5],
                         uint32_t* const rows[5])
{
    // The current planes are released before the new pointers are stored.
    FreePixels();
    m_pixels = planes[0];
    m_rowOffsets = rows[0];
    for (int i = 0; i < 4; ++i) {
        // planes[0] and rows[0] become the first plane; entries 1 to 4 go to planes 2 to 5.
        m_planes[i] = planes[i + 1];
        m_planeRows[i] = rows[i + 1];
    }
    // Width and height are stored in 16 bits, so larger values are truncated.
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    m_format = format;
    m_widthShift = 0;
    m_heightShift = 0;
    // Each shift is floor(log2) of the size: 256 gives 8, 300 gives 8, and 1 or 0 gives 0.
    for (uint32_t v = m_width; v > 1; v >>= 1)
        ++m_widthShift;
    for (uint32_t v = m_height; v > 1; v >>= 1)
        ++m_heightShift;
    ForgetDecodedRuns();
}

void CFrame::AdoptPixels(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    // The position is saved here and written back after AdoptPlanes, so adopting pixels never
    // moves the frame.
    int16_t x = m_x, y = m_y;
    uint8_t* planes[5] = {pixels, nullptr, nullptr, nullptr, nullptr};
    uint32_t* rows[5] = {AllocRowTable(width, height), nullptr, nullptr, nullptr, nullptr};
    // Keeps the other format bits; clears depth, flags and kBorrowed; sets the new depth.
    uint32_t format = (m_format & ~(PixelFormat::kDepthMask | PixelFormat::kFlagMask | PixelFormat::kBorrowed)) |
                      PixelFormat::DepthBits(bitsPerPixel);
    AdoptPlanes(width, height, format, planes, rows);
    m_x = x;
    m_y = y;
}

uint32_t* CFrame::GetMutablePlaneRows(int plane) const
{
    if (plane == 1)
        return m_rowOffsets;
    if (plane >= 2 && plane <= 5)
        return m_planeRows[plane - 2];
    return nullptr;
}

uint32_t CFrame::GetPlaneSize(int plane) const
{
    const uint8_t* bytes = plane == 1 ? m_pixels : (plane >= 2 && plane <= 5 ? m_planes[plane - 2] : nullptr);
    if (bytes == nullptr)
        return 0;
    // A plain frame has a size only for its first plane: pitch × height × bytes per pixel.
    if (!IsRunLength())
        return plane == 1 ? GetPitch() * m_height * GetBytesPerPixel() : 0;
    uint32_t size;
    // A run-length plane begins with its own byte size in 4 bytes.
    std::memcpy(&size, bytes, 4);
    return size;
}
