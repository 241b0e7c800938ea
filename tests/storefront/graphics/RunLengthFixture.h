// Builds run-length planes for tests: random rows whose codes add up to the width, with a plain
// per-pixel picture of what each row holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "storefront/graphics/CFrame.h"

// One pixel of the expected picture: covered stays false where a skip run passes over it, and
// otherwise value and coverage copy the run's value and its coverage byte.
struct ExpandedPixel {
    bool covered = false;
    uint32_t value = 0;
    uint8_t coverage = 0;
};

// The size prefix is counted in bytes; rows[y] and coverageRows[y] are the offsets where row y
// starts in bytes and in coverageBytes. The coverage plane gets one byte for every value written,
// so it lines up with the values rather than with the pixels.
struct BuiltPlane {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> rows;
    std::vector<std::vector<ExpandedPixel>> pixels;  // [row][column]
    std::vector<uint8_t> coverageBytes;              // a parallel coverage plane
    std::vector<uint32_t> coverageRows;

    // The returned planes point into this object's vectors, so they are valid only while it lives
    // and its vectors are not resized.
    RunLengthPlane Plane() const { return RunLengthPlane{bytes.data(), static_cast<uint32_t>(bytes.size()), rows.data()}; }
    RunLengthPlane CoveragePlane() const
    {
        return RunLengthPlane{coverageBytes.data(), static_cast<uint32_t>(coverageBytes.size()), coverageRows.data()};
    }
};

// Writes the block's full length, including these four prefix bytes, into its first four bytes in
// host byte order; block must already hold at least four bytes.
inline void PutSize(std::vector<uint8_t>& block)
{
    uint32_t size = static_cast<uint32_t>(block.size());
    std::memcpy(block.data(), &size, 4);
}

// valueBytes 1, 2 or 3; runs of 1 to maxRun pixels, so long rows also use the general span routines.
inline BuiltPlane BuildPlane(std::mt19937& rng, uint32_t width, uint32_t height, uint32_t valueBytes, uint32_t maxRun)
{
    BuiltPlane p;
    p.bytes.assign(4, 0);
    p.coverageBytes.assign(4, 0);
    p.pixels.assign(height, std::vector<ExpandedPixel>(width));
    for (uint32_t y = 0; y < height; ++y) {
        p.rows.push_back(static_cast<uint32_t>(p.bytes.size()));
        p.coverageRows.push_back(static_cast<uint32_t>(p.coverageBytes.size()));
        uint32_t x = 0;
        while (x < width) {
            // Kind 0 is a skip (0x80|n, up to 127, no value), kind 1 a literal (0x40|n, one value
            // per pixel), kind 2 a fill (n, one value for all). With width 10, x 8 and n drawn as
            // 5, n is cut to 2, so each row ends exactly at the width.
            uint32_t kind = rng() % 3;
            uint32_t n = 1 + rng() % maxRun;
            if (n > width - x)
                n = width - x;
            if (kind == 0) {
                if (n > 127)
                    n = 127;
                p.bytes.push_back(static_cast<uint8_t>(0x80 | n));
                x += n;
                continue;
            }
            if (n > 63)
                n = 63;
            bool literal = kind == 1;
            p.bytes.push_back(static_cast<uint8_t>((literal ? 0x40 : 0) | n));
            uint32_t value = 0;
            uint8_t cover = 0;
            for (uint32_t i = 0; i < n; ++i) {
                if (literal || i == 0) {
                    // For valueBytes 3 the mask is 0xFFFFFF; the low bit forced on keeps the value
                    // above zero.
                    value = (rng() & ((1u << (8 * valueBytes)) - 1)) | 1;  // never 0: reads as a drawn pixel
                    for (uint32_t b = 0; b < valueBytes; ++b)
                        p.bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
                    cover = static_cast<uint8_t>(rng());
                    p.coverageBytes.push_back(cover);
                }
                p.pixels[y][x + i] = ExpandedPixel{true, value, cover};
            }
            x += n;
        }
    }
    // Stamped only after every row is appended, since the prefix holds the final length.
    PutSize(p.bytes);
    PutSize(p.coverageBytes);
    return p;
}
