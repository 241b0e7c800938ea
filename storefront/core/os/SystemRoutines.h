// Small system routines: pointer checks, scaled division, a wrapping millisecond count.
#pragma once

#include <cstdint>

// True when one byte at the pointer cannot be both read and written.
bool IsBadPointer(const void* pointer);
// a x 2^shift / b with a 64-bit intermediate, rounded to nearest (halves away from zero);
// -1 when b is 0 or the result does not fit 32 bits.
int32_t MulDivide(int32_t a, int32_t b, int32_t shift);
// Milliseconds since start-up, low 24 bits only.
uint32_t GetTickCountMs();
