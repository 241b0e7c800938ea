// The code planes of run-length frames and the row loop that decodes one plane through a span pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/SpanRoutines.h"

namespace RunLength {

struct Plane {
    const uint8_t* codes;
    const uint32_t* rows;
    uint32_t width = 0;  // the source's pixels per row; 0 when unknown (every row then takes the clipped decoder)
};

// True when the rectangles take whole source rows unclipped, so rows decode without edge tests.
inline bool TakesWholeRows(const Plane& plane, const Rect& sr, const Rect& dr)
{
    return plane.width != 0 && sr.x1 == 0 && static_cast<uint32_t>(sr.x2) == plane.width &&
           dr.x2 - dr.x1 == sr.x2;
}

// Decodes one plane's rows of the source rectangle through one literal/repeat pair.
template <uint32_t SourceBytes, uint32_t DestBytes, typename LiteralTable, typename RepeatTable>
void DrawPlane(const Plane& plane, const Plane* coverage, const Rect& sr, const PixelView* d, const Rect& dr,
               const LiteralTable& literal, const RepeatTable& repeat)
{
    uint8_t* pixels = d->GetPixels();
    const uint32_t* destRows = d->GetRowOffsets();
    const bool whole = TakesWholeRows(plane, sr, dr);
    int32_t rows = dr.y2 - dr.y1;
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t sourceRow = static_cast<uint32_t>(sr.y1 + y);
        const uint8_t* code = plane.codes + plane.rows[sourceRow];
        const uint8_t* cover = coverage != nullptr ? coverage->codes + coverage->rows[sourceRow] : nullptr;
        uint8_t* destRow = pixels + static_cast<size_t>(destRows[dr.y1 + y]) * DestBytes;
        if constexpr (std::is_same_v<LiteralTable, SpanTable<LiteralCoverageSpan>>) {
            auto lit = [&](uint8_t* at, const uint8_t* data, const uint8_t* c, uint32_t m) { literal[m](at, data, c, m); };
            auto rep = [&](uint8_t* at, uint32_t value, const uint8_t* c, uint32_t m) { repeat[m](at, value, *c, m); };
            if (whole)
                DecodeWholeRleRow<SourceBytes, DestBytes>(code, cover, destRow + dr.x1 * DestBytes, plane.width, lit, rep);
            else
                DecodeRleRow<SourceBytes, DestBytes>(code, cover, sr, destRow, dr, lit, rep);
        } else {
            auto lit = [&](uint8_t* at, const uint8_t* data, const uint8_t*, uint32_t m) { literal[m](at, data, m); };
            auto rep = [&](uint8_t* at, uint32_t value, const uint8_t*, uint32_t m) { repeat[m](at, value, m); };
            if (whole)
                DecodeWholeRleRow<SourceBytes, DestBytes>(code, nullptr, destRow + dr.x1 * DestBytes, plane.width, lit,
                                                          rep);
            else
                DecodeRleRow<SourceBytes, DestBytes>(code, nullptr, sr, destRow, dr, lit, rep);
        }
    }
}

// The opaque plane of a run-length frame.
inline Plane MainPlaneOf(const PixelView* s) { return {s->GetPixels(), s->GetRowOffsets(), s->GetWidth()}; }

inline bool ReadyToDecode(const PixelView* s, const PixelView* d, const Rect* dr)
{
    return dr->x2 > dr->x1 && dr->y2 > dr->y1 && s->GetPixels() != nullptr && s->GetRowOffsets() != nullptr &&
           d->GetPixels() != nullptr;
}

// The five planes of an 8-bit run-length frame in drawing order: the pixel block, then blocks 3 to 0.
inline void PlanesOf8(const PixelView* s, Plane planes[5])
{
    const uint32_t w = s->GetWidth();
    planes[0] = {s->GetPixels(), s->GetRowOffsets(), w};
    planes[1] = {s->GetRunBlock(3), s->GetRunRowOffsets(3), w};
    planes[2] = {s->GetRunBlock(2), s->GetRunRowOffsets(2), w};
    planes[3] = {s->GetRunBlock(1), s->GetRunRowOffsets(1), w};
    planes[4] = {s->GetRunBlock(0), s->GetRunRowOffsets(0), w};
}

// The edge plane of a two-plane frame and its coverage bytes; false when the frame has none.
inline bool EdgePlanesOf(const PixelView* s, Plane& edge, Plane& coverage)
{
    edge = {s->GetRunBlock(3), s->GetRunRowOffsets(3), s->GetWidth()};
    coverage = {s->GetRunBlock(2), s->GetRunRowOffsets(2), s->GetWidth()};
    return edge.codes != nullptr && edge.rows != nullptr && coverage.codes != nullptr && coverage.rows != nullptr;
}

// Calls draw(plane, level) for each present plane of an 8-bit frame: plane j at level j + the
// registry's plane shift; planes that would land above level 4 are not drawn.
template <typename Draw>
void ForEachShiftedPlane(const PixelView* s, const ConverterRegistry* registry, Draw draw)
{
    Plane planes[5];
    PlanesOf8(s, planes);
    for (uint32_t p = 0; p < 5; ++p) {
        uint32_t slot = p + registry->GetPlaneShift();
        if (slot > 4)
            break;
        if (planes[p].codes != nullptr && planes[p].rows != nullptr)
            draw(planes[p], slot);
    }
}

} // namespace RunLength
