// Compressed blocks over zlib's one-shot calls; every size read is checked against the data.
#include "storefront/core/files/CompressedBlock.h"

#include <zlib.h>

#include <cstdlib>

#include "storefront/core/files/CFileBuf.h"

namespace {
// Deflate never expands beyond this ratio, so a larger stated size cannot be genuine.
constexpr uint64_t kMaxInflateRatio = 1032;
}  // namespace

bool WriteCompressedBlock(CFileBuf& file, const void* data, uint32_t n, int level) {
    uLongf packed = static_cast<uLongf>(static_cast<uint64_t>(n) * 101 / 100 + 12);
    auto* buffer = static_cast<Bytef*>(std::malloc(packed));
    uint32_t packedSize = 0;
    if (buffer) {
        const int result = compress2(buffer, &packed, static_cast<const Bytef*>(data ? data : ""), n, level);
        if (result >= 0 && result <= 2) packedSize = static_cast<uint32_t>(packed);
    }
    file.WriteU8(1);
    file.WriteU32(packedSize);
    file.WriteU32(n);
    if (packedSize) file.Write(buffer, packedSize);
    std::free(buffer);
    return packedSize > 0;
}

uint8_t* ReadCompressedBlock(CFileBuf& file, uint32_t& size) {
    size = 0;
    uint8_t marker = 0;
    if (file.Read(&marker, 1) != 1 || marker != 1) return nullptr;
    const uint32_t packed = file.ReadU32();
    const uint32_t unpacked = file.ReadU32();
    const int64_t left = static_cast<int64_t>(file.GetSize()) - file.Tell();
    if (file.Tell() < 0 || packed == 0 || static_cast<int64_t>(packed) > left ||
        static_cast<uint64_t>(unpacked) > static_cast<uint64_t>(packed) * kMaxInflateRatio)
        return nullptr;
    auto* source = static_cast<uint8_t*>(std::malloc(packed));
    auto* out = static_cast<uint8_t*>(std::malloc(unpacked ? unpacked : 1));
    if (!source || !out || file.Read(source, packed) != packed) {
        std::free(source);
        std::free(out);
        return nullptr;
    }
    uLongf room = unpacked;
    const int result = uncompress(out, &room, source, packed);
    std::free(source);
    if (result != Z_OK || room != unpacked) {
        std::free(out);
        return nullptr;
    }
    size = unpacked;
    return out;
}
