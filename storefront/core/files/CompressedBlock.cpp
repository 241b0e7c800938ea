// Compressed blocks over zlib's one-shot calls; every size read is checked against the data.
#include "storefront/core/files/CompressedBlock.h"

#include <zlib.h>

#include <cstdlib>

#include "storefront/core/files/CStream.h"

namespace {
// Deflate never expands beyond this ratio, so a larger stated size cannot be genuine.
constexpr uint64_t kMaxInflateRatio = 1032;

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
void PutU32(CStream& file, uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    file.Write(b, 4);
}

// A short read answers 0, which the block reader then rejects as a packed size.
uint32_t GetU32(CStream& file) {
    uint8_t b[4] = {};
    if (file.Read(b, 4) != 4) return 0;
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
}  // namespace

bool WriteCompressedBlock(CStream& file, const void* data, uint32_t n, int level) {
    // The output room is n plus 1% plus 12 bytes; e.g. n 1000 allows 1022.
    uLongf packed = static_cast<uLongf>(static_cast<uint64_t>(n) * 101 / 100 + 12);
    auto* buffer = static_cast<Bytef*>(std::malloc(packed));
    uint32_t packedSize = 0;
    if (buffer) {
        const int result = compress2(buffer, &packed, static_cast<const Bytef*>(data ? data : ""), n, level);
        // Negative zlib results are errors; a failure leaves packedSize 0 for the header that is
        // still written.
        if (result >= 0 && result <= 2) packedSize = static_cast<uint32_t>(packed);
    }
    const uint8_t marker = 1;
    file.Write(&marker, 1);
    PutU32(file, packedSize);
    PutU32(file, n);
    if (packedSize) file.Write(buffer, packedSize);
    std::free(buffer);
    return packedSize > 0;
}

uint8_t* ReadCompressedBlock(CStream& file, uint32_t& size) {
    size = 0;
    uint8_t marker = 0;
    if (file.Read(&marker, 1) != 1 || marker != 1) return nullptr;
    const uint32_t packed = GetU32(file);
    const uint32_t unpacked = GetU32(file);
    // Bytes left after the nine header bytes; a packed size beyond them is refused before anything
    // is allocated.
    const int64_t left = static_cast<int64_t>(file.Size()) - file.Tell();
    if (file.Tell() < 0 || packed == 0 || static_cast<int64_t>(packed) > left ||
        static_cast<uint64_t>(unpacked) > static_cast<uint64_t>(packed) * kMaxInflateRatio)
        return nullptr;
    auto* source = static_cast<uint8_t*>(std::malloc(packed));
    // At least one byte even for an empty block, so a success never answers null.
    auto* out = static_cast<uint8_t*>(std::malloc(unpacked ? unpacked : 1));
    if (!source || !out || file.Read(source, packed) != packed) {
        std::free(source);
        std::free(out);
        return nullptr;
    }
    uLongf room = unpacked;
    const int result = uncompress(out, &room, source, packed);
    std::free(source);
    // The data must inflate to exactly the stated size; a shorter result is refused.
    if (result != Z_OK || room != unpacked) {
        std::free(out);
        return nullptr;
    }
    size = unpacked;
    return out;
}
