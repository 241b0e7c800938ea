// Compiled frame files: a 36-byte header, then each plane's bytes and row table, checked on reading.
#include <cstdlib>
#include <cstring>

#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CStream.h"
#include "storefront/graphics/CFrame.h"

namespace {

// ReadFrameFile rejects any other value in header byte 0, so a file of another layout reads as
// stale.
constexpr uint8_t kFrameFileVersion = 50;
// Header layout: byte 0 version, byte 1 bits per pixel, bytes 2–5 negated position, bytes 6–9
// width and height, bytes 10–11 left zero, bytes 12–15 format, bytes 16–35 the five plane sizes.
constexpr uint32_t kHeaderSize = 36;

// All header fields are little-endian, read and written byte by byte, so host byte order and
// alignment do not matter.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Holds up to five planes while they are read; with owned still true, every early return in
// ReadFrameFile frees what was allocated so far. It is cleared when the planes point into the file
// image or once the frame has adopted them.
struct LoadedPlanes {
    uint8_t* bytes[5] = {};
    uint32_t* rows[5] = {};
    bool owned = true;

    ~LoadedPlanes()
    {
        if (!owned)
            return;
        for (int i = 0; i < 5; ++i) {
            std::free(bytes[i]);
            std::free(rows[i]);
        }
    }
};

}  // namespace

// The largest plane a frame of this size and depth can need, the same bound for writer and reader:
// plain rows are exactly width x height pixels; coded rows at worst one code byte per pixel.
uint64_t MaxFramePlaneBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool coded)
{
    // For 100×50 at 16 bits, a plain plane is 5000×2 = 10000 bytes and a coded one at most 4 +
    // 5000×3 = 15004. The 64-bit product keeps large sizes from wrapping.
    uint64_t pixels = static_cast<uint64_t>(width) * height;
    uint64_t bytes = bitsPerPixel / 8;
    return coded ? 4 + pixels * (bytes + 1) : pixels * bytes;
}

bool CFrame::WriteFrameFile(CFileBuf& file) const
{
    uint8_t header[kHeaderSize] = {};
    header[0] = kFrameFileVersion;
    header[1] = static_cast<uint8_t>(GetBitsPerPixel());
    // The position is stored negated in 16 bits; the reader sign-extends and negates it back, so
    // an X of -3 is stored as 3 and restored as -3.
    Put16(header + 2, static_cast<uint32_t>(-GetX()));
    Put16(header + 4, static_cast<uint32_t>(-GetY()));
    Put16(header + 6, GetWidth());
    Put16(header + 8, GetHeight());
    // The borrowed flag describes where a loaded frame's planes live, not the data, so it is never
    // stored.
    Put32(header + 12, GetFormat() & ~PixelFormat::kBorrowed);
    bool coded = (GetFormat() & PixelFormat::kFlagMask) != 0;
    uint64_t limit = MaxFramePlaneBytes(GetWidth(), GetHeight(), GetBitsPerPixel(), coded);
    for (int p = 1; p <= 5; ++p) {
        uint32_t size = GetPlaneSize(p);
        // Every size is checked before the header is written, so a frame that fails writes
        // nothing. A plain plane must have its pitch equal to its width, because the reader
        // accepts only row offsets of y×width.
        if (size > limit || (!coded && p == 1 && GetPitch() != GetWidth()))
            return false;
        Put32(header + 12 + 4 * p, size);
    }
    if (file.Write(header, kHeaderSize) != kHeaderSize)
        return false;
    const uint8_t* planes[5] = {GetPixels(), GetPlane2(), GetPlane3(), GetPlane4(), GetPlane5()};
    for (int p = 1; p <= 5; ++p) {
        uint32_t size = GetPlaneSize(p);
        if (size == 0)
            continue;
        const uint32_t* rows = GetMutablePlaneRows(p);
        if (rows == nullptr || file.Write(planes[p - 1], size) != size)
            return false;
        // Each non-empty plane is followed by its row table, one 4-byte entry per row.
        for (uint32_t y = 0; y < GetHeight(); ++y) {
            uint8_t entry[4];
            Put32(entry, rows[y]);
            if (file.Write(entry, 4) != 4)
                return false;
        }
    }
    return true;
}

bool CFrame::ReadFrameFile(CFileBuf& file)
{
    // The old pixels go first, so on any false return the frame holds no pixels.
    FreePixels();
    uint8_t header[kHeaderSize];
    if (file.Read(header, kHeaderSize) != kHeaderSize || header[0] != kFrameFileVersion)
        return false;
    int32_t hotX = static_cast<int16_t>(Get16(header + 2)), hotY = static_cast<int16_t>(Get16(header + 4));
    uint32_t w = Get16(header + 6), h = Get16(header + 8);
    uint32_t format = Get32(header + 12) & ~PixelFormat::kBorrowed;
    uint32_t bits = PixelFormat::BitsPerPixel(format);
    uint32_t flags = format & PixelFormat::kFlagMask;
    bool coded = flags != 0;
    uint32_t sizes[5];
    for (int p = 0; p < 5; ++p)
        sizes[p] = Get32(header + 16 + 4 * p);
    // A header that no frame of ours could have written makes the file stale, not fatal.
    if (bits == 0 || w == 0 || h == 0 || sizes[0] == 0)
        return false;
    if (coded && flags != PixelFormat::kRunLength8 && flags != PixelFormat::kRunLengthWide)
        return false;
    uint64_t limit = MaxFramePlaneBytes(w, h, bits, coded);
    // The remaining length is checked against every plane and row table before anything is
    // allocated: a plain 8-bit 10×4 frame needs 40 + 16 = 56 bytes.
    int32_t left = file.GetSize() - file.Tell();
    uint64_t needed = 0;
    for (int p = 0; p < 5; ++p) {
        // A plain frame must have exactly plane 0, of exactly width×height×bytes per pixel.
        if (sizes[p] > limit || (!coded && p != 0 && sizes[p] != 0) || (!coded && p == 0 && sizes[p] != limit))
            return false;
        if (sizes[p] != 0)
            needed += sizes[p] + static_cast<uint64_t>(h) * 4;
    }
    if (left < 0 || needed > static_cast<uint64_t>(left))
        return false;

    CStream* stream = file.GetStream();
    bool inMemory = file.GetFlag() != 0 && stream != nullptr && stream->IsMemory();
    LoadedPlanes loaded;
    bool borrow = false;
    if (inMemory) {
        // The file image is borrowed when its row tables are aligned for u32 reads (and a one-row
        // table would lack its pitch entry); otherwise its planes are copied out of it.
        const uint8_t* image[5] = {};
        const uint8_t* rowImage[5] = {};
        borrow = h >= 2;
        for (int p = 0; p < 5; ++p) {
            if (sizes[p] == 0)
                continue;
            image[p] = file.Skip(sizes[p]);
            rowImage[p] = file.Skip(h * 4);
            if (image[p] == nullptr || rowImage[p] == nullptr)
                return false;
            if (reinterpret_cast<uintptr_t>(rowImage[p]) % alignof(uint32_t) != 0)
                borrow = false;
        }
        // While borrowing, owned stays false so the destructor does not free memory inside the
        // file image.
        loaded.owned = !borrow;
        for (int p = 0; p < 5; ++p) {
            if (sizes[p] == 0)
                continue;
            if (borrow) {
                loaded.bytes[p] = const_cast<uint8_t*>(image[p]);
                loaded.rows[p] = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(rowImage[p]));
                continue;
            }
            loaded.bytes[p] = static_cast<uint8_t*>(std::malloc(sizes[p]));
            // At least two entries are allocated so that a one-row frame's pitch entry fits.
            loaded.rows[p] = static_cast<uint32_t*>(std::calloc(h < 2 ? 2 : h, 4));
            if (loaded.bytes[p] == nullptr || loaded.rows[p] == nullptr)
                return false;
            std::memcpy(loaded.bytes[p], image[p], sizes[p]);
            for (uint32_t y = 0; y < h; ++y)
                loaded.rows[p][y] = Get32(rowImage[p] + 4 * y);
        }
    }
    for (int p = 0; p < 5 && !inMemory; ++p) {
        if (sizes[p] == 0)
            continue;
        loaded.bytes[p] = static_cast<uint8_t*>(std::malloc(sizes[p]));
        loaded.rows[p] = static_cast<uint32_t*>(std::calloc(h < 2 ? 2 : h, 4));
        if (loaded.bytes[p] == nullptr || loaded.rows[p] == nullptr)
            return false;
        if (file.Read(loaded.bytes[p], sizes[p]) != sizes[p])
            return false;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t entry[4];
            if (file.Read(entry, 4) != 4)
                return false;
            loaded.rows[p][y] = Get32(entry);
        }
    }

    // Every row offset and code is checked before the frame takes the planes.
    bool valid;
    if (coded) {
        RunLengthPlane planes[5];
        for (int p = 0; p < 5; ++p)
            planes[p] = RunLengthPlane{loaded.bytes[p], sizes[p], loaded.rows[p]};
        valid = RunLengthPlanesValid(w, h, bits, flags, planes);
    } else {
        valid = true;
        for (uint32_t y = 0; y < h && valid; ++y)
            valid = loaded.rows[0][y] == y * w;
        if (h == 1)
            loaded.rows[0][1] = w;
    }
    if (!valid)
        return false;
    // The adopted format carries the borrowed flag when the planes point into the file's memory
    // image.
    uint32_t adoptFormat = format | (borrow ? PixelFormat::kBorrowed : 0);
    AdoptPlanes(w, h, adoptFormat, loaded.bytes, loaded.rows);
    // The frame now owns the planes, so LoadedPlanes must not free them.
    loaded.owned = false;
    SetPosition(-hotX, -hotY);
    return true;
}
