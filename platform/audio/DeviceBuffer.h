// The length of the audio device's buffer, in frames, for an output rate.
#pragma once

#include <cstdint>

namespace platform {

// About 46 ms whatever the rate, as a power of two: long enough that the mixing thread, woken late
// on a busy desktop or behind a sound server, still refills it in time, and short enough that an
// effect is heard with the picture that starts it.
uint16_t deviceBufferFrames(uint32_t outputRate);

}  // namespace platform
