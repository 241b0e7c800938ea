// How much sound sits between a command and the ear: the audio device's buffer, the mixing
// thread's period and how far ahead of the device it mixes, in frames, for an output rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// About 46 ms whatever the rate, as a power of two (2048 frames at 44.1 kHz). SDL's PulseAudio
// backend asks the server to hold exactly one device buffer, so this is all the slack the server
// has when another program delays the game on a busy core: at 23 ms the stream ran dry two to five
// times as often as a plain sound client holding 46 ms. Smaller requests over a deeper server
// buffer (libpulse's PULSE_LATENCY_MSEC) made the server catch up in bursts of requests that
// emptied a short mix ahead and left silence in the stream. A command pays for this in delay
// (about 116 ms at most), which a player forgives sooner than sound that drops out.
uint16_t deviceBufferFrames(uint32_t outputRate);

// The mixing thread's step: a quarter of the device's buffer (512 frames, 11.6 ms, at 44.1 kHz).
size_t mixPeriodFrames(uint32_t outputRate);

// How far ahead of the device the mix is kept: one device buffer, which each device request
// takes whole, and two periods more for the thread's late wake-ups (3072 frames, 70 ms, at
// 44.1 kHz). A command reaches the ear after at most this much plus the device's buffer and
// the thread's wait for the device's next request: under 120 ms at 44.1 kHz.
size_t mixAheadFrames(uint32_t outputRate);

}  // namespace platform
