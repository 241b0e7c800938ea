// Small pixel surfaces and run-length planes for the converter tests, each behind a PixelView.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/PixelView.h"

namespace blittest {

// A plain frame of width x height pixels of bytes bytes each, rows at y x pitch.
struct Surface {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytes = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> rows;

    Surface(uint32_t w, uint32_t h, uint32_t b) : width(w), height(h), bytes(b), pixels(w * h * b), rows(h)
    {
        for (uint32_t y = 0; y < h; ++y)
            rows[y] = y * w;
    }
    PixelView View(uint32_t flags = 0)
    {
        PixelView v(pixels.data(), rows.data(), width, PixelFormat::DepthBits(bytes * 8) | flags);
        v.SetSize(width, height);
        return v;
    }
    uint8_t* At(uint32_t x, uint32_t y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * bytes; }
    uint32_t Get(uint32_t x, uint32_t y)
    {
        uint32_t v = 0;
        std::memcpy(&v, At(x, y), bytes);
        return v;
    }
    void Set(uint32_t x, uint32_t y, uint32_t v) { std::memcpy(At(x, y), &v, bytes); }
    void Randomise(std::mt19937& rng)
    {
        for (auto& b : pixels)
            b = static_cast<uint8_t>(rng());
    }
};

// One logical pixel of a run-length plane: absent (a hole), or a value with a coverage byte.
struct Cell {
    bool present = false;
    uint32_t value = 0;
    uint8_t coverage = 255;
};

// A code plane (and, for edge planes, its coverage bytes) built from cells: holes become skip codes,
// three or more equal cells a repeat run, everything else literal runs.
struct Plane {
    std::vector<uint8_t> codes;
    std::vector<uint32_t> rows;
    std::vector<uint8_t> coverage;
    std::vector<uint32_t> coverageRows;

    Plane(const std::vector<std::vector<Cell>>& cells, uint32_t pixelBytes)
    {
        for (const auto& row : cells) {
            rows.push_back(static_cast<uint32_t>(codes.size()));
            coverageRows.push_back(static_cast<uint32_t>(coverage.size()));
            size_t x = 0;
            while (x < row.size()) {
                if (!row[x].present) {
                    size_t n = 0;
                    while (x + n < row.size() && !row[x + n].present && n < 127)
                        ++n;
                    codes.push_back(static_cast<uint8_t>(0x80 | n));
                    x += n;
                    continue;
                }
                size_t same = 1;
                while (x + same < row.size() && same < 63 && row[x + same].present &&
                       row[x + same].value == row[x].value && row[x + same].coverage == row[x].coverage)
                    ++same;
                if (same >= 3) {
                    codes.push_back(static_cast<uint8_t>(same));
                    Put(row[x].value, pixelBytes);
                    coverage.push_back(row[x].coverage);
                    x += same;
                    continue;
                }
                size_t n = 0;
                while (x + n < row.size() && n < 63 && row[x + n].present)
                    ++n;
                codes.push_back(static_cast<uint8_t>(0x40 | n));
                for (size_t k = 0; k < n; ++k) {
                    Put(row[x + k].value, pixelBytes);
                    coverage.push_back(row[x + k].coverage);
                }
                x += n;
            }
            // A trailing skip lets decoders that run to the clip's right edge stop inside the row.
            codes.push_back(0x81);
        }
        if (codes.empty())
            codes.push_back(0x81);
        if (coverage.empty())
            coverage.push_back(0);
    }
    void Put(uint32_t v, uint32_t bytes)
    {
        for (uint32_t i = 0; i < bytes; ++i)
            codes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Random cells: holes with probability 1/4, runs of equal values now and then.
inline std::vector<std::vector<Cell>> RandomCells(std::mt19937& rng, uint32_t w, uint32_t h, uint32_t valueMask,
                                                   bool randomCoverage)
{
    std::vector<std::vector<Cell>> cells(h, std::vector<Cell>(w));
    for (auto& row : cells) {
        Cell last;
        for (auto& c : row) {
            uint32_t r = rng() % 8;
            if (r < 2)
                continue;
            if (r < 4 && last.present) {
                c = last;
                continue;
            }
            c.present = true;
            c.value = rng() & valueMask;
            c.coverage = randomCoverage ? static_cast<uint8_t>(rng()) : 255;
            last = c;
        }
    }
    return cells;
}

} // namespace blittest
