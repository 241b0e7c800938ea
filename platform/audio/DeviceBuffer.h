// How much sound sits between a command and the ear: the audio device's buffer, the mixing
// thread's period and how far ahead of the device it mixes, in frames, for an output rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// About 23 ms whatever the rate, as a power of two (1024 frames at 44.1 kHz). The device's side
// only copies finished frames, so it keeps time as well as any plain sound client does with
// such a buffer; a longer one would add its whole length to every effect's delay, since the mix
// ahead must hold at least one device buffer.
uint16_t deviceBufferFrames(uint32_t outputRate);

// The mixing thread's step: a quarter of the device's buffer (256 frames, 5.8 ms, at 44.1 kHz).
size_t mixPeriodFrames(uint32_t outputRate);

// How far ahead of the device the mix is kept: one device buffer, which each device request
// takes whole, and two periods more for the thread's late wake-ups (1536 frames, 35 ms, at
// 44.1 kHz). A command reaches the ear after at most this much plus the device's buffer and
// the thread's wait for the device's next request: under 60 ms at 44.1 kHz.
size_t mixAheadFrames(uint32_t outputRate);

}  // namespace platform
