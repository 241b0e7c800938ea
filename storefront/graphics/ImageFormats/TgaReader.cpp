// Reading TGA images held in memory: header check, run-length rows, conversion to the frame's depth.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace {

// The TGA header is a fixed 18 bytes, and an ID field of data[0] bytes follows it before any
// colour data.
constexpr size_t kHeaderSize = 18;
// The largest picture read: 64 M pixels (256 MiB at 32 bits).
constexpr size_t kMaxPixels = size_t{1} << 26;

// Reads a little-endian 16-bit field, the byte order the header stores its widths and heights in.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Truncated means the data ended inside a packet or before the row was full. Crossed means a
// packet's count ran past the row's end; this reader treats that as damage instead of letting the
// packet continue into the next row.
enum class RowResult { Ok, Truncated, Crossed };

// Decodes packets until the row holds width pixels. Every packet is checked against the pixels the
// row still lacks and the bytes the data still holds before anything is copied.
RowResult DecodeRleRow(const uint8_t* data, size_t length, size_t& at, uint32_t width, uint32_t pixelBytes,
                       uint8_t* row)
{
    uint32_t done = 0;
    while (done < width) {
        if (at >= length)
            return RowResult::Truncated;
        uint8_t h = data[at++];
        // The low seven bits hold the count less one, so one packet covers 1 to 128 pixels. The
        // high bit marks a run of one repeated pixel value.
        uint32_t n = (h & 0x7Fu) + 1;
        // Each packet must end inside the row. For example, with width 10, 8 pixels done and
        // header 0x83 (4 pixels), the decode fails here before any byte is copied.
        if (n > width - done)
            return RowResult::Crossed;
        if (h & 0x80) {
            if (length - at < pixelBytes)
                return RowResult::Truncated;
            for (uint32_t i = 0; i < n; ++i)
                std::memcpy(row + static_cast<size_t>(done + i) * pixelBytes, data + at, pixelBytes);
            at += pixelBytes;
        } else {
            size_t bytes = static_cast<size_t>(n) * pixelBytes;
            if (length - at < bytes)
                return RowResult::Truncated;
            std::memcpy(row + static_cast<size_t>(done) * pixelBytes, data + at, bytes);
            at += bytes;
        }
        done += n;
    }
    return RowResult::Ok;
}

// Converts one decoded row of 24- or 32-bit blue-green-red pixels to the frame's depth. At 8 bits
// it takes the nearest palette colour, at 16 it packs with PackRgb565, at 24 it copies the bytes
// as stored, and at 32 it copies them and adds alpha. Pure black goes to index 0 at 8 bits, and
// gets alpha 0 at 32 bits when the source has no alpha of its own.
void ConvertRow(const uint8_t* in, uint32_t inBytes, uint8_t* out, uint32_t outBits, uint32_t width,
                CPalette* palette)
{
    for (uint32_t x = 0; x < width; ++x, in += inBytes) {
        uint8_t b = in[0], g = in[1], r = in[2];
        bool black = (b | g | r) == 0;
        switch (outBits) {
        case 8:
            out[x] = black ? 0 : static_cast<uint8_t>(palette->FindNearest(r, g, b, 1, 256));
            break;
        case 16: {
            uint16_t v = static_cast<uint16_t>(PackRgb565(r, g, b));
            std::memcpy(out + x * 2, &v, 2);
            break;
        }
        case 24: std::memcpy(out + x * 3, in, 3); break;
        default:
            std::memcpy(out + x * 4, in, 3);
            out[x * 4 + 3] = inBytes == 4 ? in[3] : (black ? 0 : 255);
            break;
        }
    }
}

}  // namespace

// Accepts only headers with no colour map, image type 2, 9 or 10, and 24- or 32-bit pixels. The
// result goes to out only on success, so a rejected header leaves out unchanged.
bool ParseTgaHeader(const uint8_t* data, size_t length, TgaHeader& out)
{
    if (data == nullptr || length < kHeaderSize)
        return false;
    TgaHeader h;
    h.idLength = data[0];
    h.colourMapType = data[1];
    h.imageType = data[2];
    h.width = U16(data + 12);
    h.height = U16(data + 14);
    h.pixelDepth = data[16];
    h.descriptor = data[17];
    if (h.colourMapType != 0 || (h.imageType != 2 && h.imageType != 9 && h.imageType != 10) ||
        (h.pixelDepth != 24 && h.pixelDepth != 32))
        return false;
    out = h;
    return true;
}

bool LoadTgaIntoFrame(CFrame& frame, const uint8_t* data, size_t length, const char* name, const CPalette* palette,
                      uint32_t bitsPerPixel)
{
    TgaHeader h;
    if (!ParseTgaHeader(data, length, h))
        return false;
    // The data must be able to hold the picture before anything is allocated for it: plain rows take
    // their full size, and a run packet of one pixel value stands for at most 128 pixels.
    size_t pixels = static_cast<size_t>(h.width) * h.height;
    // Counts the bytes after the header and ID field. It is 0 when the ID field runs past the end,
    // and the check of at against length below then rejects the data.
    size_t dataLeft = length > kHeaderSize + h.idLength ? length - kHeaderSize - h.idLength : 0;
    size_t pixelBytes = h.pixelDepth / 8;
    // Type 2 is plain. Coded data needs at least one header byte per 128 pixels; for example, 1000
    // bytes left at 24 bits allow 1000 / 4 * 128 = 32000 pixels.
    size_t mostPixels = h.imageType == 2 ? dataLeft / pixelBytes : dataLeft / (pixelBytes + 1) * 128;
    if (pixels > mostPixels || pixels > kMaxPixels)
        return false;
    bool plain = (frame.GetFormat() & PixelFormat::kFlagMask) == 0;
    // An existing plain frame of the same size keeps its own depth. Any other frame is allocated
    // at bitsPerPixel.
    if (frame.GetWidth() != h.width || frame.GetHeight() != h.height || frame.GetPixels() == nullptr || !plain)
        frame.Allocate(h.width, h.height, bitsPerPixel);
    uint32_t outBits = frame.GetBitsPerPixel();
    if ((outBits != 8 && outBits != 16 && outBits != 24 && outBits != 32) || frame.GetPixels() == nullptr)
        return false;
    frame.SetGeometry(h.width, true);
    // Only 8-bit output searches a palette: the one given, or the global palette when none is
    // given.
    CPalette* search = palette != nullptr ? const_cast<CPalette*>(palette) : &GetGlobalPalette();

    uint32_t inBytes = h.pixelDepth / 8;
    size_t rowBytes = static_cast<size_t>(h.width) * inBytes;
    size_t at = kHeaderSize + h.idLength;
    if (at > length)
        return false;
    bool coded = h.imageType != 2;
    std::unique_ptr<uint8_t[]> buffer;
    if (coded) {
        // Holds one decoded row at the source depth. Plain rows are read straight from the data
        // and need no buffer.
        buffer.reset(new (std::nothrow) uint8_t[rowBytes * 2 + 1]);
        if (buffer == nullptr)
            return false;
    }
    uint32_t outBytes = outBits / 8;
    for (uint32_t r = 0; r < h.height; ++r) {
        // Rows are stored bottom to top unless descriptor bit 0x20 is set. With height 4, the
        // first stored row goes to row 3.
        uint32_t dest = (h.descriptor & 0x20) ? r : h.height - 1 - r;
        const uint8_t* row;
        if (coded) {
            RowResult result = DecodeRleRow(data, length, at, h.width, inBytes, buffer.get());
            // A packet that crosses a row's end is reported through GraphicsFatal with the name
            // and the destination row, and then the load fails. Running out of data fails without
            // any report.
            if (result == RowResult::Crossed) {
                char text[512];
                std::snprintf(text, sizeof text, "The TGA you loaded '%s' is corrupt (line %u).", name ? name : "",
                              dest);
                GraphicsFatal("FATAL ERROR", text, -1);
                return false;
            }
            if (result == RowResult::Truncated)
                return false;
            row = buffer.get();
        } else {
            if (length - at < rowBytes)
                return false;
            row = data + at;
            at += rowBytes;
        }
        // Row offsets count pixels, so they are scaled by the output bytes per pixel.
        uint8_t* out = frame.GetPixels() + static_cast<size_t>(frame.GetRowOffsets()[dest]) * outBytes;
        ConvertRow(row, inBytes, out, outBits, h.width, search);
    }
    return true;
}
