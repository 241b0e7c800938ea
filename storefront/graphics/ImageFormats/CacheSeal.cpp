// Sealing cache files with a CRC-32 at their end, and checking the seal.
#include "storefront/graphics/ImageFormats/CacheSeal.h"

#include <cstring>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/pack/CPackCrc32.h"

namespace {

// CheckCacheSeal compares these four bytes against the start of the last eight bytes of a file, so
// changing any of them makes every existing seal read as Absent.
constexpr uint8_t kMarker[4] = {'O', 'C', 'K', 1};

// Returns null unless the file is backed by a memory stream, since both seal functions need the
// whole image as one buffer to compute the CRC over it.
const CMemoryStream* MemoryOf(CFileBuf& file)
{
    const CStream* stream = file.GetStream();
    return stream != nullptr && stream->IsMemory() ? static_cast<const CMemoryStream*>(stream) : nullptr;
}

}  // namespace

bool AppendCacheSeal(CFileBuf& memory)
{
    const CMemoryStream* stream = MemoryOf(memory);
    const int32_t size = memory.GetSize();
    // The position moves to the end so the marker and CRC go after the content; a negative size is
    // refused.
    if (stream == nullptr || size < 0 || !memory.Seek(static_cast<uint32_t>(size)))
        return false;
    // The CRC is taken before the marker is written, so it covers exactly the bytes the check
    // later covers: a 100-byte file gets the CRC of those 100 bytes and grows to 108.
    const uint32_t crc = Crc32(stream->GetData(), static_cast<uint32_t>(size));
    if (memory.Write(kMarker, sizeof kMarker) != sizeof kMarker)
        return false;
    memory.WriteU32(crc);
    // WriteU32's result is not checked, so this final size comparison is what catches a short
    // write of the CRC.
    return memory.GetSize() == size + static_cast<int32_t>(kCacheSealBytes);
}

CacheSeal CheckCacheSeal(const uint8_t* bytes, uint32_t size)
{
    if (bytes == nullptr || size < kCacheSealBytes)
        return CacheSeal::Absent;
    const uint8_t* seal = bytes + size - kCacheSealBytes;
    if (std::memcmp(seal, kMarker, sizeof kMarker) != 0)
        return CacheSeal::Absent;
    const uint32_t stored = static_cast<uint32_t>(seal[4]) | static_cast<uint32_t>(seal[5]) << 8 |
                            static_cast<uint32_t>(seal[6]) << 16 | static_cast<uint32_t>(seal[7]) << 24;
    return stored == Crc32(bytes, size - kCacheSealBytes) ? CacheSeal::Whole : CacheSeal::Damaged;
}

CacheSeal CheckCacheSeal(CFileBuf& memory)
{
    const CMemoryStream* stream = MemoryOf(memory);
    const int32_t size = memory.GetSize();
    if (stream == nullptr || size < 0)
        return CacheSeal::Absent;
    return CheckCacheSeal(stream->GetData(), static_cast<uint32_t>(size));
}
