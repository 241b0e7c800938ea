// How much sound sits between a command and the ear: the audio device's request, the sound
// server's buffer, the mixing thread's period and how far ahead of the device it mixes, in
// frames, for an output rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The frames the audio device asks for at a time: about 11.6 ms, as a power of two (512 frames
// at 44.1 kHz). A request is mixed when it is asked for (the device's callback waits for the
// mixing thread for what the ring lacks), so its length no longer has to cover a late mix.
uint16_t deviceBufferFrames(uint32_t outputRate);

// What the game asks a PulseAudio server to hold for its stream, in milliseconds. SDL would ask
// for one device request; the server's slack against a client delayed on a busy core is this
// buffer, so it is asked for (through libpulse's PULSE_LATENCY_MSEC) as a plain client's 46 ms:
// with 23 ms the stream ran dry two to five times as often as such a client, with 40 ms about
// twice as often.
uint32_t serverBufferMilliseconds();

// The mixing thread's step: half a device request (256 frames, 5.8 ms, at 44.1 kHz).
size_t mixPeriodFrames(uint32_t outputRate);

// How far ahead of the device the mix is kept: one period. The device's callback takes that and
// waits, a bounded time, for the rest of its request; the mixing thread, at the audio priority,
// makes a period in a small fraction of its length.
size_t mixAheadFrames(uint32_t outputRate);

// So a command reaches the ear at most the mix ahead, a device request filled and waiting for the
// server's room, and the server's buffer later: about 63 ms at 44.1 kHz. It waits for the mixing
// thread's next step too, but the frames it would wait behind drain meanwhile, and a device
// request wakes that step at once.

}  // namespace platform
