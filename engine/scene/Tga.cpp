// The engine's TGA reader: only width, height and bits per pixel of the header are honoured.
#include <cstring>

#include "engine/scene/Image.h"
#include "engine/base/Reports.h"

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr size_t kPaletteEntries = 256;

// Reads a little-endian 16-bit value. For example, the bytes 0x80 and 0x02 give 640.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool readTga(const uint8_t* data, size_t size, const char* name, TgaImage& out) {
    // Resetting here means every early return hands back an empty image. The later failure paths
    // reset it again, because width and height are already set by then.
    out = TgaImage{};
    if (!data || size < kHeaderBytes) {
        debugPrint("TGA %s: truncated header", name ? name : "");
        return false;
    }
    // Width, height and bits per pixel are read from offsets 12, 14 and 16 of the header.
    const int w = readU16(data + 12);
    const int h = readU16(data + 14);
    const int bpp = data[16];
    // The product is taken in size_t so that the largest header values, 65535 by 65535, do not
    // overflow int.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Pixel bytes are taken to start directly after the 18-byte header.
    const uint8_t* p = data + kHeaderBytes;
    const size_t left = size - kHeaderBytes;
    out.width = w;
    out.height = h;
    auto block = std::make_shared<PixelBlock>();

    if (bpp == 32 || bpp == 24) {
        const size_t bytesPer = static_cast<size_t>(bpp / 8);
        // For example, a 4x2 image at 24 bits needs 24 bytes after the header.
        if (left < count * bytesPer) {
            debugPrint("TGA %s: %dx%d at %d bits needs more data than the file holds", name ? name : "", w, h, bpp);
            out = TgaImage{};
            return false;
        }
        if (!block->pixels.allocate(count)) {
            debugPrint("TGA %s: no memory for %dx%d pixels", name ? name : "", w, h);
            out = TgaImage{};
            return false;
        }
        for (int row = 0; row < h; ++row) {
            // Bottom row first in the file.
            const uint8_t* src = p + static_cast<size_t>(row) * static_cast<size_t>(w) * bytesPer;
            // File row r lands in destination row h-1-r. With h=3, file row 0 becomes row 2.
            uint32_t* dst = block->pixels.data() + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x, src += bytesPer) {
                // A 24-bit image gets an alpha of 255. Byte 0 goes to the low 8 bits, then byte 1,
                // then byte 2, with alpha in the top 8 bits.
                const uint32_t a = bpp == 32 ? src[3] : 255u;
                dst[x] = static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) |
                         (static_cast<uint32_t>(src[2]) << 16) | (a << 24);
            }
        }
        // Both 24-bit and 32-bit input are stored as 32-bit pixels.
        out.bitDepth = 32;
    } else if (bpp == 8) {
        // An 8-bit image expects a palette of 256 three-byte entries (768 bytes) and then one
        // index byte per pixel. A 10x10 image therefore needs 868 bytes.
        if (left < kPaletteEntries * 3 + count) {
            debugPrint("TGA %s: %dx%d at 8 bits needs more data than the file holds", name ? name : "", w, h);
            out = TgaImage{};
            return false;
        }
        // In this mode `pixels` holds the palette and `indices` holds one byte per pixel.
        if (!block->pixels.allocate(kPaletteEntries) || !block->indices.allocate(count)) {
            debugPrint("TGA %s: no memory for %dx%d pixels", name ? name : "", w, h);
            out = TgaImage{};
            return false;
        }
        for (size_t i = 0; i < kPaletteEntries; ++i) {
            const uint8_t* e = p + i * 3;
            block->pixels[i] = static_cast<uint32_t>(e[0]) | (static_cast<uint32_t>(e[1]) << 8) |
                               (static_cast<uint32_t>(e[2]) << 16) | 0xFF000000u;
        }
        // The index bytes follow the palette.
        const uint8_t* idx = p + kPaletteEntries * 3;
        // A zero-width image has no rows to copy (and no storage to copy them into).
        for (int row = 0; count > 0 && row < h; ++row)
            std::memcpy(block->indices.data() + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w),
                        idx + static_cast<size_t>(row) * static_cast<size_t>(w), static_cast<size_t>(w));
        out.bitDepth = 8;
    } else {
        // Other depths read no pixels: the image keeps its size but has nothing to show.
        out.bitDepth = 0;
    }
    // The block is attached only on success, so a failed read leaves `out` empty.
    out.block = std::move(block);
    return true;
}
