// "Normal" decoders of run-length-coded sources: 8-bit frames of up to five planes into 8 and 16 bits,
// and 16-bit two-plane frames (opaque plane, edge plane with coverage) into 16, 24 and 32 bits.
#include "storefront/blit/Blend565QuadAvx2.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/RunLengthCopy.h"
#include "storefront/blit/RunLengthPlanes.h"

namespace {

using namespace RunLength;

// Form is the instruction-set form the caller chose; Simd picks the span families (the four-lane ones
// or the plain ones). A SIMD registry whose form was later forced plain keeps its four-lane families.
template <bool Simd, BlitForm Form>
void RunLength16To16In(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                       ConverterRegistry* registry)
{
    // Frames that fail ReadyToDecode return before any alpha row is published.
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    // The wide quad spans are enabled only for the four-lane families in the AVX2 form.
    WideQuadSpanScope wide(Simd && Form == BlitForm::Avx2);
    const StaticSpanTables& t = g_SpanTables;
    Plane opaque = MainPlaneOf(s);
    // Whole-row drawing needs a non-plain form, so the Plain instantiations always take the
    // per-plane path further down.
    const bool whole = Form != BlitForm::Plain && TakesWholeRows(opaque, *sr, *dr);
    // The frame's runs decoded once, when its owner keeps them: no codes are walked.
    const RunLengthCopy::DecodedRuns16* decoded = whole ? s->GetDecodedRuns() : nullptr;
    // Pre-decoded runs are used only if their width equals the opaque plane's width and the
    // requested rows fit. For example, y1 10 with 20 rows needs a height of at least 30; otherwise
    // the codes are decoded below.
    if (decoded != nullptr && decoded->Width() == opaque.width && sr->y1 >= 0 &&
        static_cast<uint32_t>(sr->y1) + static_cast<uint32_t>(dr->y2 - dr->y1) <= decoded->Height()) {
        // When blending, the level is the alpha row's weight for full coverage; otherwise it is
        // 255.
        const uint32_t level = scope.Blends() ? g_CurrentAlphaRow[255] & 0xFF : 255;
        if constexpr (Form == BlitForm::Avx2) {
            if (scope.Blends())
                decoded->DrawBlendAvx2(*s, *sr, d, *dr, level);
            else
                decoded->DrawAvx2(*s, *sr, d, *dr);
        } else {
            // Only the SSE2 form reaches this branch, since whole is false for the plain form.
            if (scope.Blends())
                decoded->DrawBlendSse2(*s, *sr, d, *dr, level);
            else
                decoded->DrawSse2(*s, *sr, d, *dr);
        }
        return;
    }
    // An opaque whole-row draw passes both planes to one call and returns. A null edge pointer
    // tells it the frame has no edge planes.
    if (!scope.Blends() && whole) {
        Plane edge, coverage;
        const bool edges = EdgePlanesOf(s, edge, coverage);
        if constexpr (Form == BlitForm::Avx2)
            RunLengthCopy::WholeRows16Avx2(opaque, edges ? &edge : nullptr, &coverage, *sr, d, *dr);
        else
            RunLengthCopy::WholeRows16Sse2(opaque, edges ? &edge : nullptr, &coverage, *sr, d, *dr);
        return;
    } else if (!scope.Blends()) {
        // Otherwise the opaque plane is drawn first, with the span pair chosen by blending and by
        // the span family. The edge plane is drawn after it, so edges land on top.
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f11, t.f12);
    } else if (Simd) {
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f21, t.f22);
    } else {
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f15, t.f16);
    }
    Plane edge, coverage;
    // A frame without edge planes is finished once its opaque plane is drawn.
    if (!EdgePlanesOf(s, edge, coverage))
        return;
    if (!scope.Blends()) {
        if (Simd)
            DrawPlane<2, 2>(edge, &coverage, *sr, d, *dr, t.f19, t.f20);
        else
            DrawPlane<2, 2>(edge, &coverage, *sr, d, *dr, t.f13, t.f14);
    } else if (Simd) {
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
    // The slot picks the span pair: slots 0 to 3 each have their own pair, and slot 4 and above
    // share the last pair.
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
    // Every plane uses the same 8-to-5-6-5 span pair whatever its slot.
    ForEachShiftedPlane(s, registry, [&](const Plane& plane, uint32_t) {
        DrawPlane<1, 2>(plane, nullptr, *sr, d, *dr, t.index8To565, t.index8To565Repeat);
    });
}

void RunLength16To16(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    RunLength16To16In<false, BlitForm::Plain>(s, sr, d, dr, registry);
}

void RunLength16To16Simd(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                         ConverterRegistry* registry)
{
    // Asks for the form at each draw; a plain form still uses the four-lane span families.
    switch (ChosenBlitForm()) {
    case BlitForm::Avx2: RunLength16To16Avx2(s, sr, d, dr, registry); break;
    case BlitForm::Sse2: RunLength16To16Sse2(s, sr, d, dr, registry); break;
    default: RunLength16To16In<true, BlitForm::Plain>(s, sr, d, dr, registry); break;
    }
}

void RunLength16To16Sse2(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                         ConverterRegistry* registry)
{
    RunLength16To16In<true, BlitForm::Sse2>(s, sr, d, dr, registry);
}

void RunLength16To16Avx2(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                         ConverterRegistry* registry)
{
    RunLength16To16In<true, BlitForm::Avx2>(s, sr, d, dr, registry);
}

ConverterRoutine RunLength16To16For(bool simd)
{
    if (!simd)
        return &RunLength16To16;
    // The AVX2 and SSE2 forms return their routine directly, so later draws do not ask for the
    // form again. A plain form at construction gets RunLength16To16Simd, which does ask on every
    // draw.
    switch (ChosenBlitForm()) {
    case BlitForm::Avx2: return &RunLength16To16Avx2;
    case BlitForm::Sse2: return &RunLength16To16Sse2;
    default: return &RunLength16To16Simd;
    }
}

void RunLength16To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const RunTimeSpanTables& t = g_RunTimeSpans;
    // The main plane is drawn first; the edge plane then uses the coverage variants on top of it.
    // Each source pixel is 2 bytes and each destination pixel is 3.
    DrawPlane<2, 3>(MainPlaneOf(s), nullptr, *sr, d, *dr, t.rgb565To24, t.rgb565To24Repeat);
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
    // Same order as the 24-bit routine, writing 4 bytes per destination pixel.
    DrawPlane<2, 4>(MainPlaneOf(s), nullptr, *sr, d, *dr, t.rgb565To32, t.rgb565To32Repeat);
    Plane edge, coverage;
    if (EdgePlanesOf(s, edge, coverage))
        DrawPlane<2, 4>(edge, &coverage, *sr, d, *dr, t.rgb565To32Coverage, t.rgb565To32RepeatCoverage);
}

} // namespace NormalRoutines
