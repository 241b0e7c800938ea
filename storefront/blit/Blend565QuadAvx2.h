// The sixteen-lane AVX2 form of the four-lane 5-6-5 blend step, for long literal runs at one weight.
#pragma once

#include <cstdint>

// Blends a literal run as the four-lane span family does: every whole group of four with the step
// (lanes are independent, so sixteen at once equal four groups), the last count mod 4 pixels plainly.
void Blend565QuadRunAvx2(uint8_t* dest, const uint8_t* source, uint32_t count, uint32_t weight);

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
