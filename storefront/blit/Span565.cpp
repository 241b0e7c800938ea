// 5-6-5 blend span families: the plain truncating forms (13 to 18) and the four-lane forms (19 to 24),
// which blend whole groups of four with the SSE2 step (two groups per register where they can) and the
// last n mod 4 pixels plainly.
#include "storefront/blit/Blend565.h"
#include "storefront/blit/Blend565QuadAvx2.h"
#include "storefront/blit/Blend565Sse2.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"
#include "storefront/blit/Span565Steps.h"

namespace SpanParts {
namespace {
SPAN_INLINE void QuadLiteralAlpha(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t weight = RowWeight(255);
    __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    if (n >= 16 && g_QuadSpansWide) {
        Blend565QuadRunAvx2(d, s, n, weight);
        return;
    }
    uint32_t grouped = EachGroup(n, [&](uint32_t k, bool wide) SPAN_INLINE_LAMBDA {
        if (wide)
            Store8(d + 2 * k, Blend565QuadSse2(Load8(s + 2 * k), Load8(d + 2 * k), w));
        else
            Store4(d + 2 * k, Blend565QuadSse2(Load4(s + 2 * k), Load4(d + 2 * k), w));
    });
    for (uint32_t k = grouped; k < n; ++k)
        BlendPixel(d + 2 * k, Load16(s + 2 * k), weight);
}

SPAN_INLINE void QuadRepeatAlpha(uint8_t* d, uint32_t v, uint32_t n) { QuadRepeatCoverage<Weight::RegistryAlpha>(d, v, 0, n); }

} // namespace

void Fill565Families(StaticSpanTables& t)
{
    FillStatic<LiteralCoverage<&PlainLiteralCoverage<Weight::Coverage>>>(t.f13);
    FillStatic<RepeatCoverage<&PlainRepeatCoverage<Weight::Coverage>>>(t.f14);
    FillStatic<Literal<&PlainLiteralAlpha>>(t.f15);
    FillStatic<Repeat<&PlainRepeatAlpha>>(t.f16);
    FillStatic<LiteralCoverage<&PlainLiteralCoverage<Weight::Combined>>>(t.f17);
    FillStatic<RepeatCoverage<&PlainRepeatCoverage<Weight::Combined>>>(t.f18);
    FillStatic<LiteralCoverage<&QuadLiteralCoverage<Weight::Coverage>>>(t.f19);
    FillStatic<RepeatCoverage<&QuadRepeatCoverage<Weight::Coverage>>>(t.f20);
    FillStatic<Literal<&QuadLiteralAlpha>>(t.f21);
    FillStatic<Repeat<&QuadRepeatAlpha>>(t.f22);
    FillStatic<LiteralCoverage<&QuadLiteralCoverage<Weight::Combined>>>(t.f23);
    FillStatic<RepeatCoverage<&QuadRepeatCoverage<Weight::Combined>>>(t.f24);
}

} // namespace SpanParts
