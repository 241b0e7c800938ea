// A PNG encoder for the generators' pictures: signature, header, one deflate stream, end.
#include "PngWriter.h"

#include <zlib.h>

namespace datagen {

namespace {

// Writes the value most significant byte first, as PNG requires for lengths and sizes; for
// example, 300 (0x12C) becomes 00 00 01 2C.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Lays out one chunk as length, type, data and CRC. The length counts only the data, and the CRC
// covers type and data but not the length, which is why start is taken after the length is
// written.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32be(out, static_cast<uint32_t>(crc));
}

}  // namespace

// Each row is a zero filter byte followed by width RGBA pixels, so the reserve is height × (1 + 4
// × width) bytes.
std::vector<uint8_t> encodePng(const Canvas& picture) {
    std::vector<uint8_t> bgra;
    picture.toBgra(bgra);
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(picture.height()) * (1 + picture.width() * 4));
    for (int y = 0; y < picture.height(); ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < picture.width(); ++x) {
            const uint8_t* p = &bgra[(static_cast<size_t>(y) * picture.width() + x) * 4];
            // Canvas gives pixels in B, G, R, A order; PNG wants R, G, B, A.
            raw.insert(raw.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    // compressBound gives the largest size zlib may need; compress2 then sets packedSize to the
    // real length, and the resize trims the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);

    // The fixed eight-byte PNG signature that starts every file.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32be(header, static_cast<uint32_t>(picture.width()));
    put32be(header, static_cast<uint32_t>(picture.height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

}  // namespace datagen
