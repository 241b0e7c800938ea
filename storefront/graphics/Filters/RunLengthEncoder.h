// Row-by-row run-length encoding of plain pixels into one coded plane (skips, fills, literal runs).
#pragma once

#include <cstddef>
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

// EncodeRunLengthPlane some rows at a time, for a caller that must not hold a frame for a whole
// picture: the same plane. The pixels must stay put until it is finished.
class RunLengthPlaneSteps {
public:
    RunLengthPlaneSteps(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t valueBytes, RunKey key);
    ~RunLengthPlaneSteps();
    RunLengthPlaneSteps(const RunLengthPlaneSteps&) = delete;
    RunLengthPlaneSteps& operator=(const RunLengthPlaneSteps&) = delete;
    // Up to `rows` more rows; true once every row is coded (or memory ran out).
    bool Continue(uint32_t rows);
    // Hands the coded plane over once every row is coded; false when memory ran out.
    bool Finish(CodedPlane& out);

private:
    const uint8_t* m_pixels;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_valueBytes;
    RunKey m_key;
    uint8_t* m_scratch = nullptr;
    uint32_t* m_rows = nullptr;
    size_t m_at = 4;
    uint32_t m_nextRow = 0;
};

// A copy of a coded plane of `height` rows with memory of its own, for a frame that holds the same
// plane twice. False when memory runs out (nothing allocated).
bool CopyCodedPlane(const CodedPlane& from, uint32_t height, CodedPlane& out);
