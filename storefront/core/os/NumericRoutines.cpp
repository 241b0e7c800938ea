// Rounding goes through the processor's default mode (ties to even) and is then corrected, so the
// results match floor and ceil for every representable value.
#include "storefront/core/os/NumericRoutines.h"

#include <cmath>

#include "platform/Clock.h"

int32_t FloorToInt(float value) {
    const float nearest = std::nearbyint(value);
    int32_t n = static_cast<int32_t>(nearest);
    if (nearest > value) --n;
    return n;
}

float CeilFloat(float value) {
    float nearest = std::nearbyint(value);
    if (nearest < value) nearest += 1.0f;
    return nearest;
}

uint32_t BitLength(uint32_t value) { return value == 0 ? 0u : 32u - static_cast<uint32_t>(__builtin_clz(value)); }

int64_t GetPerformanceCounter() {
    int64_t v = 0;
    QueryPerformanceCounter(&v);
    return v;
}

int64_t GetPerformanceFrequency() {
    int64_t v = 0;
    QueryPerformanceFrequency(&v);
    return v;
}

void InitFastMathTables() {}
