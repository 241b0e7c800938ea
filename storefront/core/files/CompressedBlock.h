// The compressed block: u8 marker 1, u32 packed size, u32 size, then the zlib stream. It works on a
// bare stream so that the file object, which opens compressed files through it, stays above it.
#pragma once

#include <cstdint>

class CStream;

// Compresses n bytes at the zlib level and writes one block at the file's position. A failed
// compression still writes a block, with packed size 0, and answers false.
bool WriteCompressedBlock(CStream& file, const void* data, uint32_t n, int level);
// Reads one block: a runtime-heap block of `size` bytes (free with free()), or null when the
// marker is not 1 (that byte is consumed), the sizes do not fit the file, or the data is damaged.
uint8_t* ReadCompressedBlock(CStream& file, uint32_t& size);
