// "Normal" decoders of run-length-coded sources: 8-bit frames of up to five planes into 8 and 16 bits,
// and 16-bit two-plane frames (opaque plane, edge plane with coverage) into 16, 24 and 32 bits.
#include "storefront/blit/Blend565QuadAvx2.h"
#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/SpanRoutines.h"

#include <type_traits>

namespace {

struct Plane {
    const uint8_t* codes;
    const uint32_t* rows;
};

// Decodes one plane's rows of the source rectangle through one literal/repeat pair.
template <uint32_t SourceBytes, uint32_t DestBytes, typename LiteralTable, typename RepeatTable>
void DrawPlane(const Plane& plane, const Plane* coverage, const Rect& sr, const PixelView* d, const Rect& dr,
               const LiteralTable& literal, const RepeatTable& repeat)
{
    uint8_t* pixels = d->GetPixels();
    const uint32_t* destRows = d->GetRowOffsets();
    int32_t rows = dr.y2 - dr.y1;
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t sourceRow = static_cast<uint32_t>(sr.y1 + y);
        const uint8_t* code = plane.codes + plane.rows[sourceRow];
        const uint8_t* cover = coverage != nullptr ? coverage->codes + coverage->rows[sourceRow] : nullptr;
        uint8_t* destRow = pixels + static_cast<size_t>(destRows[dr.y1 + y]) * DestBytes;
        if constexpr (std::is_same_v<LiteralTable, SpanTable<LiteralCoverageSpan>>) {
            DecodeRleRow<SourceBytes, DestBytes>(
                code, cover, sr, destRow, dr,
                [&](uint8_t* at, const uint8_t* data, const uint8_t* c, uint32_t m) { literal[m](at, data, c, m); },
                [&](uint8_t* at, uint32_t value, const uint8_t* c, uint32_t m) { repeat[m](at, value, *c, m); });
        } else {
            DecodeRleRow<SourceBytes, DestBytes>(
                code, nullptr, sr, destRow, dr,
                [&](uint8_t* at, const uint8_t* data, const uint8_t*, uint32_t m) { literal[m](at, data, m); },
                [&](uint8_t* at, uint32_t value, const uint8_t*, uint32_t m) { repeat[m](at, value, m); });
        }
    }
}

bool ReadyToDecode(const PixelView* s, const PixelView* d, const Rect* dr)
{
    return dr->x2 > dr->x1 && dr->y2 > dr->y1 && s->GetPixels() != nullptr && s->GetRowOffsets() != nullptr &&
           d->GetPixels() != nullptr;
}

// The five planes of an 8-bit run-length frame in drawing order: the pixel block, then blocks 3 to 0.
void PlanesOf8(const PixelView* s, Plane planes[5])
{
    planes[0] = {s->GetPixels(), s->GetRowOffsets()};
    planes[1] = {s->GetRunBlock(3), s->GetRunRowOffsets(3)};
    planes[2] = {s->GetRunBlock(2), s->GetRunRowOffsets(2)};
    planes[3] = {s->GetRunBlock(1), s->GetRunRowOffsets(1)};
    planes[4] = {s->GetRunBlock(0), s->GetRunRowOffsets(0)};
}

// The edge plane of a two-plane frame and its coverage bytes; false when the frame has none.
bool EdgePlanesOf(const PixelView* s, Plane& edge, Plane& coverage)
{
    edge = {s->GetRunBlock(3), s->GetRunRowOffsets(3)};
    coverage = {s->GetRunBlock(2), s->GetRunRowOffsets(2)};
    return edge.codes != nullptr && edge.rows != nullptr && coverage.codes != nullptr && coverage.rows != nullptr;
}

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

void RunLength16To16With(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                         ConverterRegistry* registry, bool simd)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    WideQuadSpanScope wide(simd && ChosenBlitForm() == BlitForm::Avx2);
    const StaticSpanTables& t = g_SpanTables;
    Plane opaque{s->GetPixels(), s->GetRowOffsets()};
    if (!scope.Blends())
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f11, t.f12);
    else if (simd)
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f21, t.f22);
    else
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f15, t.f16);
    Plane edge, coverage;
    if (!EdgePlanesOf(s, edge, coverage))
        return;
    if (!scope.Blends()) {
        if (simd)
            DrawPlane<2, 2>(edge, &coverage, *sr, d, *dr, t.f19, t.f20);
        else
            DrawPlane<2, 2>(edge, &coverage, *sr, d, *dr, t.f13, t.f14);
    } else if (simd) {
        DrawPlane<2, 2>(edge, &coverage, *sr, d, *dr, t.f23, t.f24);
    } else {
        DrawPlane<2, 2>(edge, &coverage, *sr, d, *dr, t.f17, t.f18);
    }
}

} // namespace

namespace NormalRoutines {

void RunLength8To8(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const StaticSpanTables& t = g_SpanTables;
    ForEachShiftedPlane(s, registry, [&](const Plane& plane, uint32_t slot) {
        switch (slot) {
        case 0: DrawPlane<1, 1>(plane, nullptr, *sr, d, *dr, t.f1, t.f2); break;
        case 1: DrawPlane<1, 1>(plane, nullptr, *sr, d, *dr, t.f3, t.f4); break;
        case 2: DrawPlane<1, 1>(plane, nullptr, *sr, d, *dr, t.f5, t.f6); break;
        case 3: DrawPlane<1, 1>(plane, nullptr, *sr, d, *dr, t.f7, t.f8); break;
        default: DrawPlane<1, 1>(plane, nullptr, *sr, d, *dr, t.f9, t.f10); break;
        }
    });
}

void RunLength8To565(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const RunTimeSpanTables& t = g_RunTimeSpans;
    ForEachShiftedPlane(s, registry, [&](const Plane& plane, uint32_t) {
        DrawPlane<1, 2>(plane, nullptr, *sr, d, *dr, t.index8To565, t.index8To565Repeat);
    });
}

void RunLength16To16(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    RunLength16To16With(s, sr, d, dr, registry, false);
}

void RunLength16To16Simd(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                         ConverterRegistry* registry)
{
    RunLength16To16With(s, sr, d, dr, registry, true);
}

void RunLength16To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const RunTimeSpanTables& t = g_RunTimeSpans;
    DrawPlane<2, 3>(Plane{s->GetPixels(), s->GetRowOffsets()}, nullptr, *sr, d, *dr, t.rgb565To24, t.rgb565To24Repeat);
    Plane edge, coverage;
    if (EdgePlanesOf(s, edge, coverage))
        DrawPlane<2, 3>(edge, &coverage, *sr, d, *dr, t.rgb565To24Coverage, t.rgb565To24RepeatCoverage);
}

void RunLength16To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const RunTimeSpanTables& t = g_RunTimeSpans;
    DrawPlane<2, 4>(Plane{s->GetPixels(), s->GetRowOffsets()}, nullptr, *sr, d, *dr, t.rgb565To32, t.rgb565To32Repeat);
    Plane edge, coverage;
    if (EdgePlanesOf(s, edge, coverage))
        DrawPlane<2, 4>(edge, &coverage, *sr, d, *dr, t.rgb565To32Coverage, t.rgb565To32RepeatCoverage);
}

} // namespace NormalRoutines
