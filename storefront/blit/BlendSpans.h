// The run-time span tables of the blend registries and their filling.
#pragma once

#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/SpanRoutines.h"

// The amplify pairs read by the plain and the SIMD decoder (same routines) and the white edge pair.
struct AmplifySpanTables {
    SpanTable<LiteralSpan> amplify;
    SpanTable<RepeatSpan> amplifyRepeat;
    SpanTable<LiteralSpan> amplifySimd;
    SpanTable<RepeatSpan> amplifySimdRepeat;
    SpanTable<LiteralSpan> white;
    SpanTable<RepeatSpan> whiteRepeat;
};

void FillBlendLevelTables(BlendLevelTables& t);
void FillAmplifySpanTables(AmplifySpanTables& t);
const AmplifySpanTables& GetAmplifySpanTables();
