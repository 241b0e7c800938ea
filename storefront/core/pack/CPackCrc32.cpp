// CRC-32 through zlib, whose crc32 keeps the register inverted between calls.
#include "storefront/core/pack/CPackCrc32.h"

#include <zlib.h>

#include <cstdlib>

#include "storefront/core/files/CStream.h"

// zlib's crc32 inverts the register on entry and exit, so inverting both ways here leaves the raw
// step. Empty input returns the register untouched, which makes Crc32 of zero bytes ~0xFFFFFFFF =
// 0.
uint32_t Crc32Update(uint32_t crc, const void* bytes, uint32_t n) {
    if (n == 0) return crc;
    return ~static_cast<uint32_t>(crc32(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(bytes), n));
}

uint32_t Crc32(const void* bytes, uint32_t n) { return ~Crc32Update(0xFFFFFFFFu, bytes, n); }

// Also returns 0 when the buffer cannot be allocated. A read shorter than a piece is taken as the
// stream's end.
uint32_t StreamCrc32(CStream& stream) {
    constexpr uint32_t kPiece = 65536;
    uint32_t crc = 0xFFFFFFFFu;
    auto* buffer = static_cast<uint8_t*>(std::malloc(kPiece));
    if (!buffer) return 0;
    stream.SeekTo(0);
    for (;;) {
        const uint32_t got = stream.Read(buffer, kPiece);
        if (got == 0) break;
        crc = Crc32Update(crc, buffer, got);
        if (got < kPiece) break;
    }
    std::free(buffer);
    return ~crc;
}
