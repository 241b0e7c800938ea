// CRC-32 as zlib computes it (the reflected polynomial 0xEDB88320), folded with the processor's
// carry-less multiply over long buffers: checking a pack entry costs a fraction of zlib's table
// routine, which stays the reference and takes the short buffers, the tails and every buffer on a
// processor without the multiply or when the plain routines are asked for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc {

// Continues `crc` (0 to start) over `size` bytes; the same value as zlib's crc32_z.
uint32_t update(uint32_t crc, const unsigned char* data, size_t size);

// Bytes the carry-less path has folded in this process: the work it took over from the table.
uint64_t foldedBytes();

// Tests: true takes the table routine for every buffer; false lets the processor decide again.
void forcePlain(bool plain);

// Whether long buffers take the carry-less path here.
bool wideAvailable();

}  // namespace crc
