// Reading any common TGA image held in memory (true-colour, colour-mapped or grey, plain or run-
// length coded) into a 32-bit frame, for the pictures that frame sheets are made from: image
// editors save a picture of few colours or of greys colour-mapped or grey. Damaged data only
// makes the read fail: a source picture is outside data, and a sheet that cannot be made again
// is a lost cache entry, not a reason to end the process.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace {

constexpr size_t kHeaderSize = 18;
// The largest picture read: 64 M pixels (256 MiB at 32 bits), as the true-colour reader.
constexpr size_t kMaxPixels = size_t{1} << 26;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One pixel as blue, green, red, alpha. Without an alpha of its own, black is transparent and
// every other colour opaque, as the true-colour reader makes 24-bit pixels.
void Put(uint8_t* out, uint8_t b, uint8_t g, uint8_t r, int alpha)
{
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = alpha >= 0 ? static_cast<uint8_t>(alpha) : ((b | g | r) == 0 ? 0 : 255);
}

// A colour of 15, 16, 24 or 32 bits as the map or a pixel stores it.
void PutColour(uint8_t* out, const uint8_t* in, uint32_t bits)
{
    if (bits == 15 || bits == 16) {
        const uint16_t v = U16(in);
        const auto five = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
        Put(out, five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31), -1);
    } else if (bits == 24) {
        Put(out, in[0], in[1], in[2], -1);
    } else {
        Put(out, in[0], in[1], in[2], in[3]);
    }
}

struct Picture {
    uint8_t imageType = 0;  // 1 or 9 colour-mapped, 2 or 10 true-colour, 3 or 11 grey
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 0, height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;
    const uint8_t* map = nullptr;  // mapLength entries of mapBits
};

bool ReadHeader(const uint8_t* data, size_t length, Picture& p, size_t& at)
{
    if (data == nullptr || length < kHeaderSize)
        return false;
    const uint8_t idLength = data[0], mapType = data[1];
    p.imageType = data[2];
    p.mapFirst = U16(data + 3);
    p.mapLength = U16(data + 5);
    p.mapBits = data[7];
    p.width = U16(data + 12);
    p.height = U16(data + 14);
    p.pixelBits = data[16];
    p.descriptor = data[17];
    const bool mapped = p.imageType == 1 || p.imageType == 9;
    const bool grey = p.imageType == 3 || p.imageType == 11;
    const bool trueColour = p.imageType == 2 || p.imageType == 10;
    if (!mapped && !grey && !trueColour)
        return false;
    if (trueColour && p.pixelBits != 15 && p.pixelBits != 16 && p.pixelBits != 24 && p.pixelBits != 32)
        return false;
    if (mapped && (mapType != 1 || (p.pixelBits != 8 && p.pixelBits != 16) || p.mapLength == 0 ||
                   (p.mapBits != 15 && p.mapBits != 16 && p.mapBits != 24 && p.mapBits != 32)))
        return false;
    // A grey picture is one byte of grey, or grey and alpha; a map beside it is skipped.
    if (grey && (p.pixelBits != 8 && p.pixelBits != 16))
        return false;
    if (mapType > 1 || p.width == 0 || p.height == 0 || static_cast<size_t>(p.width) * p.height > kMaxPixels)
        return false;
    at = kHeaderSize + idLength;
    if (at > length)
        return false;
    if (mapType == 1) {
        if (p.mapBits != 15 && p.mapBits != 16 && p.mapBits != 24 && p.mapBits != 32)
            return false;
        const size_t mapBytes = static_cast<size_t>(p.mapLength) * ((p.mapBits + 7) / 8);
        if (length - at < mapBytes)
            return false;
        p.map = data + at;
        at += mapBytes;
    }
    return true;
}

// Turns one stored pixel (an index or a grey) into blue, green, red, alpha; false for an index
// outside the map.
bool Resolve(const Picture& p, const uint8_t* in, uint8_t* out)
{
    if (p.imageType == 3 || p.imageType == 11) {
        Put(out, in[0], in[0], in[0], p.pixelBits == 16 ? in[1] : -1);
        return true;
    }
    if (p.imageType == 2 || p.imageType == 10) {
        PutColour(out, in, p.pixelBits);
        return true;
    }
    const uint32_t index = p.pixelBits == 16 ? U16(in) : in[0];
    if (index < p.mapFirst || index - p.mapFirst >= p.mapLength)
        return false;
    const uint32_t entryBytes = (p.mapBits + 7) / 8;
    PutColour(out, p.map + static_cast<size_t>(index - p.mapFirst) * entryBytes, p.mapBits);
    return true;
}

}  // namespace

bool LoadTgaPicture32(CFrame& frame, const uint8_t* data, size_t length)
{
    Picture p;
    size_t at = 0;
    if (!ReadHeader(data, length, p, at))
        return false;
    const size_t pixels = static_cast<size_t>(p.width) * p.height;
    const uint32_t inBytes = (p.pixelBits + 7) / 8;
    const bool coded = p.imageType >= 9;
    // The data must be able to hold the picture before anything is allocated for it: plain pixels
    // take their full size, and a run packet of one value stands for at most 128 pixels.
    const size_t left = length - at;
    if (pixels > (coded ? left / (inBytes + 1) * 128 : left / inBytes))
        return false;
    auto* out = static_cast<uint8_t*>(std::malloc(pixels * 4));
    if (out == nullptr)
        return false;
    // Stored rows run bottom to top unless the descriptor says top to bottom; packets may run on
    // from one row into the next.
    const bool topDown = (p.descriptor & 0x20) != 0;
    const bool rightToLeft = (p.descriptor & 0x10) != 0;
    const auto place = [&](size_t n) {
        const size_t storedRow = n / p.width, storedColumn = n % p.width;
        const size_t row = topDown ? storedRow : p.height - 1 - storedRow;
        const size_t column = rightToLeft ? p.width - 1 - storedColumn : storedColumn;
        return out + (row * p.width + column) * 4;
    };
    size_t done = 0;
    bool ok = true;
    while (ok && done < pixels) {
        size_t count = 1;
        bool run = false;
        if (coded) {
            ok = at < length;
            if (!ok)
                break;
            const uint8_t h = data[at++];
            count = (h & 0x7Fu) + 1;
            run = (h & 0x80) != 0;
            if (count > pixels - done)
                count = pixels - done;
        }
        if (run) {
            ok = length - at >= inBytes;
            uint8_t colour[4];
            ok = ok && Resolve(p, data + at, colour);
            at += inBytes;
            for (size_t i = 0; ok && i < count; ++i)
                std::memcpy(place(done + i), colour, 4);
        } else {
            ok = length - at >= count * inBytes;
            for (size_t i = 0; ok && i < count; ++i, at += inBytes)
                ok = Resolve(p, data + at, place(done + i));
        }
        done += count;
    }
    if (!ok) {
        std::free(out);
        return false;
    }
    frame.AdoptPixels(out, p.width, p.height, 32);
    return true;
}
