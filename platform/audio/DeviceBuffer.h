// How much sound sits between a command and the ear: the audio device's buffer, the mixing
// thread's period and how far ahead of the device it mixes, in frames, for an output rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The size of one device request: about 11.6 ms whatever the rate, as a power of two (512 frames
// at 44.1 kHz). Small, because the mix ahead must hold a whole request and so adds its length
// to every effect's delay; the slack against a busy computer lies in the sound server's
// buffer instead (serverBufferMilliseconds), which a sound client fills in such pieces.
uint16_t deviceBufferFrames(uint32_t outputRate);

// The mixing thread's step: a quarter of a device request (128 frames, 2.9 ms, at 44.1 kHz).
size_t mixPeriodFrames(uint32_t outputRate);

// How far ahead of the device the mix is kept: one device request, which each request takes
// whole, and two periods more for the thread's late wake-ups (768 frames, 17 ms, at 44.1 kHz).
size_t mixAheadFrames(uint32_t outputRate);

// What the sound server is asked to hold for the game's stream, in milliseconds. A server
// whose buffer is only one device request long runs dry whenever another program on the same
// core delays the client by more than that; 40 ms gives the slack a plain sound client has.
// A command reaches the ear after at most the wait for the device's next request, the ring
// after that request, then this: under 60 ms at 44.1 kHz.
uint32_t serverBufferMilliseconds();

}  // namespace platform
