// The CRC-32 of zip packs (reflected, polynomial 0xEDB88320).
#pragma once

#include <cstdint>

class CStream;

// One step of the raw register: no inversion on the way in or out.
uint32_t Crc32Update(uint32_t crc, const void* bytes, uint32_t n);
// The finished CRC of n bytes (0 for none).
uint32_t Crc32(const void* bytes, uint32_t n);
// The CRC of a whole stream, read from position 0 in 64 KiB pieces.
uint32_t StreamCrc32(CStream& stream);
