// Storefront frames for the benchmarks: random frames, and a run-length 5-6-5 disc of opaque runs
// with a coverage rim.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"

inline void RandomiseFrame(CFrame& frame, uint32_t seed)
{
    std::mt19937 rng(seed);
    const uint32_t bytes = frame.GetWidth() * frame.GetHeight() * frame.GetBytesPerPixel();
    for (uint32_t i = 0; i < bytes; ++i)
        frame.GetPixels()[i] = static_cast<uint8_t>(rng());
}

// A square sprite: a disc of opaque runs with a one-to-three pixel coverage rim, coded as rows
// (rim 0: a hard-edged disc of opaque runs alone, the work a colour-keyed copy does).
struct RunLengthDisc {
    std::vector<uint8_t> opaque, edge, coverage;
    std::vector<uint32_t> opaqueRows, edgeRows, coverageRows;
    std::vector<uint16_t> plain;  // the same picture as plain 565 pixels, 0 where transparent
    std::vector<uint8_t> alpha;   // its coverage: 255 inside, the rim's coverage, 0 outside
};

inline void PutDiscCodes(std::vector<uint8_t>& out, uint32_t count, bool skip, const uint16_t* values, std::vector<uint8_t>* cov,
              const uint8_t* covers)
{
    while (count > 0) {
        uint32_t n = count > 63 ? 63 : count;
        if (skip) {
            out.push_back(static_cast<uint8_t>(0x80 | n));
        } else {
            out.push_back(static_cast<uint8_t>(0x40 | n));
            for (uint32_t i = 0; i < n; ++i) {
                out.push_back(static_cast<uint8_t>(values[i]));
                out.push_back(static_cast<uint8_t>(values[i] >> 8));
                if (cov != nullptr)
                    cov->push_back(covers[i]);
            }
            values += n;
            covers += n;
        }
        count -= n;
    }
}

inline RunLengthDisc MakeRunLengthDisc(uint32_t size, float rim = 3)
{
    RunLengthDisc s;
    s.plain.assign(size * size, 0);
    s.alpha.assign(size * size, 0);
    std::mt19937 rng(5);
    float c = size / 2.0f, radius = size / 2.0f - 4;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            uint32_t i = y * size + x;
            if (d <= radius - rim) {
                s.alpha[i] = 255;
            } else if (d <= radius) {
                s.alpha[i] = static_cast<uint8_t>(255 * (radius - d) / rim);
                if (s.alpha[i] == 0)
                    s.alpha[i] = 1;
            }
            if (s.alpha[i] != 0)
                s.plain[i] = static_cast<uint16_t>(rng() | 1);
        }
    s.opaque.assign(4, 0);
    s.edge.assign(4, 0);
    s.coverage.assign(4, 0);
    for (uint32_t y = 0; y < size; ++y) {
        s.opaqueRows.push_back(static_cast<uint32_t>(s.opaque.size()));
        s.edgeRows.push_back(static_cast<uint32_t>(s.edge.size()));
        s.coverageRows.push_back(static_cast<uint32_t>(s.coverage.size()));
        // Split each row into runs of opaque, edge and transparent pixels for the two planes.
        uint32_t x = 0;
        while (x < size) {
            uint8_t a = s.alpha[y * size + x];
            uint32_t end = x;
            auto kindOf = [](uint8_t v) { return v == 255 ? 2 : v != 0 ? 1 : 0; };
            while (end < size && kindOf(s.alpha[y * size + end]) == kindOf(a))
                ++end;
            const uint16_t* values = &s.plain[y * size + x];
            const uint8_t* covers = &s.alpha[y * size + x];
            PutDiscCodes(s.opaque, end - x, kindOf(a) != 2, values, nullptr, covers);
            PutDiscCodes(s.edge, end - x, kindOf(a) != 1, values, &s.coverage, covers);
            x = end;
        }
    }
    for (std::vector<uint8_t>* block : {&s.opaque, &s.edge, &s.coverage}) {
        uint32_t size = static_cast<uint32_t>(block->size());
        std::memcpy(block->data(), &size, 4);
    }
    return s;
}


// Binds the disc's planes (opaque plane first, coverage and edge planes last) to a 16-bit frame; a
// disc without a rim gets no edge planes.
inline bool BindRunLengthDisc(CFrame& frame, const RunLengthDisc& s, uint32_t size, bool withEdges = true)
{
    RunLengthPlane planes[5] = {{s.opaque.data(), uint32_t(s.opaque.size()), s.opaqueRows.data()},
                                {},
                                {},
                                {s.coverage.data(), uint32_t(s.coverage.size()), s.coverageRows.data()},
                                {s.edge.data(), uint32_t(s.edge.size()), s.edgeRows.data()}};
    if (!withEdges)
        planes[3] = planes[4] = {};
    return frame.SetRunLengthPlanes(size, size, 16, PixelFormat::kRunLengthWide, planes);
}
