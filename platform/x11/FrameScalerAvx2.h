// The scaler's vertical mix in AVX2, eight pixels a step (the horizontal one is a member, for the
// column taps); chosen once by the scaler where the processor runs it.
#pragma once

#include <cstdint>

namespace platform {

void mixDownAvx2(const uint32_t* above, const uint32_t* below, uint32_t weight, uint32_t* out, int count);

}  // namespace platform
