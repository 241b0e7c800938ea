// Row-by-row run-length encoding of plain pixels into one coded plane (skips, fills, literal runs).
#pragma once

#include <cstdint>

// What makes two pixels equal for fills: the stored value, or what the value becomes later.
enum class RunKey : uint8_t { Exact, PaletteIndex, Rgb565, Rgb565Alpha };

struct CodedPlane {
    uint8_t* bytes = nullptr;   // malloc'ed; the first u32 is the total length
    uint32_t* rows = nullptr;   // malloc'ed; max(height, 2) byte offsets
};

// Encodes width x height pixels of valueBytes each (1, 2 or 4; no row padding). Transparent pixels
// are alpha 0 at 4 bytes and value 0 otherwise. False when memory runs out (nothing allocated).
bool EncodeRunLengthPlane(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t valueBytes, RunKey key,
                          CodedPlane& out);

// A copy of a coded plane of `height` rows with memory of its own, for a frame that holds the same
// plane twice. False when memory runs out (nothing allocated).
bool CopyCodedPlane(const CodedPlane& from, uint32_t height, CodedPlane& out);
