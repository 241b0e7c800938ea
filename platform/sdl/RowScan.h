// How many pixels two rows share at their start and at their end: what the presenter measures to
// narrow a changed row to its changed columns. Plain, SSE2 and AVX2 forms, the best chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Both answer a count in [0, n]: the equal pixels from the first one on (prefix) or from the last
// one back (suffix); n when the rows are the same.
using RowScanRoutine = size_t (*)(const uint32_t* a, const uint32_t* b, size_t n);

struct RowScan {
    RowScanRoutine equalPrefix;
    RowScanRoutine equalSuffix;
};

enum class RowScanForm : int { Plain = 0, Sse2 = 1, Avx2 = 2 };

// The routines of one form; a form the processor lacks gives the widest one it runs.
RowScan rowScanIn(RowScanForm form);
bool rowScanFormAvailable(RowScanForm form);
// The form chosen at the first call: the best the processor runs, or the plain one when
// PELMO_PLAIN_ROUTINES=1 is set, as for the engine's pixel routines.
const RowScan& rowScan();

size_t equalPrefixPlain(const uint32_t* a, const uint32_t* b, size_t n);
size_t equalSuffixPlain(const uint32_t* a, const uint32_t* b, size_t n);
size_t equalPrefixSse2(const uint32_t* a, const uint32_t* b, size_t n);
size_t equalSuffixSse2(const uint32_t* a, const uint32_t* b, size_t n);
size_t equalPrefixAvx2(const uint32_t* a, const uint32_t* b, size_t n);
size_t equalSuffixAvx2(const uint32_t* a, const uint32_t* b, size_t n);

}  // namespace platform
