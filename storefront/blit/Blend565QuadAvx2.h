// The sixteen-lane AVX2 form of the four-lane 5-6-5 blend step, for long literal runs at one weight.
#pragma once

#include <cstdint>

// Blends the first n & ~15 pixels of a run with the four-lane step's arithmetic (lanes are
// independent, so sixteen at once equal four groups of four); answers how many it blended.
uint32_t Blend565QuadRunAvx2(uint8_t* dest, const uint8_t* source, uint32_t count, uint32_t weight);

// Whether the four-lane span families hand long runs to the AVX2 form: on only while a run-length
// routine that chose it is drawing, so the span tables themselves stay one set for every form.
extern bool g_QuadSpansWide;

class WideQuadSpanScope {
public:
    explicit WideQuadSpanScope(bool wide) { g_QuadSpansWide = wide; }
    ~WideQuadSpanScope() { g_QuadSpansWide = false; }
    WideQuadSpanScope(const WideQuadSpanScope&) = delete;
    WideQuadSpanScope& operator=(const WideQuadSpanScope&) = delete;
};
