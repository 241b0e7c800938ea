// Writing frames as bottom-up run-length TGA files, and the two header probes of files on disk.
#include <cstring>
#include <memory>
#include <new>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace {

// Counts how many of the next k pixels equal pixel i, stopping at the first one that differs, so
// the result is 0 to k.
uint32_t CountRepeated(const uint8_t* row, uint32_t i, uint32_t k, uint32_t p)
{
    uint32_t n = 0;
    while (n < k && std::memcmp(row + static_cast<size_t>(i) * p, row + static_cast<size_t>(i + n + 1) * p, p) == 0)
        ++n;
    return n;
}

// Counts how many pixels from i on differ from the pixel after them, up to k. It answers at least
// 1, so a final pixel (k of 0) still moves the encoder on.
uint32_t CountLiteral(const uint8_t* row, uint32_t i, uint32_t k, uint32_t p)
{
    uint32_t n = 0;
    while (n < k && std::memcmp(row + static_cast<size_t>(i + n) * p, row + static_cast<size_t>(i + n + 1) * p, p) != 0)
        ++n;
    return n == 0 ? 1 : n;
}

// Answers true once the file opens, even if it held fewer than 20 bytes. got tells how many bytes
// were read, and ParseTgaHeader rejects fewer than 18.
bool ReadHeaderBytes(const char* path, uint8_t (&bytes)[20], size_t& got)
{
    CFileBuf file;
    if (!file.Open(path, kFileRead))
        return false;
    got = file.Read(bytes, sizeof bytes);
    file.Close();
    return true;
}

void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Writes one row as TGA run-length packets and returns the number of bytes written; each count
// byte stores the pixel count less one. For 3-byte pixels A A A B C it writes 0x82 A, then 0x00 B,
// then 0x00 C. One-byte pixels need two repeats (three equal bytes) before they form a run.
// Otherwise they take a literal of k pixels without looking for repeats inside it.
size_t EncodeTgaRow(const uint8_t* row, uint32_t width, uint32_t p, uint8_t* out)
{
    size_t at = 0;
    uint32_t i = 0;
    while (i < width) {
        uint32_t left = width - i;
        // k is how many more pixels may join pixel i in one packet: at most 127, and never past
        // the row's end.
        uint32_t k = left - 1 < 127 ? left - 1 : 127;
        uint32_t count = CountRepeated(row, i, k, p);
        if ((p != 1 && count >= 1) || (p == 1 && count >= 2)) {
            out[at++] = static_cast<uint8_t>(0x80 | count);
            std::memcpy(out + at, row + static_cast<size_t>(i) * p, p);
            at += p;
            i += count + 1;
            continue;
        }
        uint32_t literal = p == 1 ? (k == 0 ? 1 : k) : CountLiteral(row, i, k, p);
        out[at++] = static_cast<uint8_t>(literal - 1);
        std::memcpy(out + at, row + static_cast<size_t>(i) * p, static_cast<size_t>(literal) * p);
        at += static_cast<size_t>(literal) * p;
        i += literal;
    }
    return at;
}

bool SaveFrameAsTga(const CFrame& frameIn, const char* path, uint32_t mode)
{
    const CFrame* frame = &frameIn;
    CFrame plain;
    uint32_t bits = frameIn.GetBitsPerPixel();
    // A frame whose format carries flag bits is first drawn through the normal blit onto a plain
    // frame of the same size and depth. That plain frame is what gets written.
    if ((frameIn.GetFormat() & PixelFormat::kFlagMask) != 0) {
        plain.Create(frameIn.GetWidth(), frameIn.GetHeight(), bits);
        plain.SetPosition(frameIn.GetX(), frameIn.GetY());
        Rect from, to;
        frameIn.GetRect(from);
        frameIn.GetRect(to);
        plain.Blit(&frameIn, from, to, &NormalRegistry::Instance());
        frame = &plain;
    }
    uint32_t w = frame->GetWidth(), h = frame->GetHeight();
    if (frame->GetPixels() == nullptr || w == 0 || h == 0)
        return false;
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    return WriteFileSafely(path, mode, [&](CFileBuf& file) {
    // An 8-bit frame becomes a colour-mapped run-length file (type 9) with 256 map entries of 24
    // bits. 24- and 32-bit frames become true-colour run-length files (type 10). Descriptor 0
    // marks the rows as stored bottom to top.
    uint8_t header[18] = {};
    header[1] = bits == 8 ? 1 : 0;
    header[2] = bits == 8 ? 9 : 10;
    PutU16(header + 5, bits == 8 ? 256 : 0);
    header[7] = bits == 8 ? 24 : 0;
    PutU16(header + 12, w);
    PutU16(header + 14, h);
    header[16] = static_cast<uint8_t>(bits);
    bool ok = file.Write(header, sizeof header) == sizeof header;
    if (bits == 8) {
        uint8_t map[768];
        const CPalette* own = frame->GetPalette();
        // The frame's own colour table is written when it has one. Otherwise map entry i is the
        // grey (i, i, i).
        if (own != nullptr && own->table != nullptr && own->kind == CPalette::kColours)
            std::memcpy(map, own->table, sizeof map);
        else
            for (int i = 0; i < 256; ++i)
                std::memset(map + i * 3, i, 3);
        ok = ok && file.Write(map, sizeof map) == sizeof map;
    }
    uint32_t p = bits / 8;
    // Every packet adds one header byte and covers at least one pixel, so twice the row's size
    // plus two holds any encoded row.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(w) * p * 2 + 2]);
    if (buffer == nullptr)
        ok = false;
    // Rows are written from the last one to the first, to match the bottom-up descriptor. The
    // first failed write ends the loop and decides the result.
    for (uint32_t r = h; ok && r-- > 0;) {
        const uint8_t* row = frame->GetPixels() + static_cast<size_t>(frame->GetRowOffsets()[r]) * p;
        size_t n = EncodeTgaRow(row, w, p, buffer.get());
        ok = file.Write(buffer.get(), static_cast<uint32_t>(n)) == n;
    }
    return ok;
    });
}

bool IsTgaRunLengthCoded(const char* path)
{
    uint8_t bytes[20];
    size_t got = 0;
    TgaHeader h;
    // True only when the header can be read, ParseTgaHeader accepts it, and its image type is 10.
    return ReadHeaderBytes(path, bytes, got) && ParseTgaHeader(bytes, got, h) && h.imageType == 10;
}

uint32_t GetTgaPixelDepth(const char* path)
{
    uint8_t bytes[20];
    size_t got = 0;
    TgaHeader h;
    // Answers 24 or 32 for an accepted header. It answers 0 when the file does not open or the
    // header is short or rejected.
    return ReadHeaderBytes(path, bytes, got) && ParseTgaHeader(bytes, got, h) ? h.pixelDepth : 0;
}
