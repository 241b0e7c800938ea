// How much sound sits between a command and the ear: the audio device's request, the sound
// server's buffer, the mixing thread's period and the ring of frames it keeps ahead of the device,
// in frames, for an output rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The frames the audio device is asked to take at a time: about 5.8 ms, as a power of two (256
// frames at 44.1 kHz). Short, so that a ring holding more than one request still leaves the
// sound server a plain client's buffer within the command latency below.
uint16_t deviceBufferFrames(uint32_t outputRate);

// What the game asks a PulseAudio server to hold for its stream, in milliseconds. SDL would ask
// for one device request; the server's slack against a client delayed on a busy core is this
// buffer, so it is asked for (through libpulse's PULSE_LATENCY_MSEC) as a plain client's 46 ms:
// with 23 ms the stream ran dry two to five times as often as such a client, with 40 ms about
// twice as often.
uint32_t serverBufferMilliseconds();

// The mixing thread's step: half a device request (128 frames, 2.9 ms, at 44.1 kHz).
size_t mixPeriodFrames(uint32_t outputRate);

// The ring of finished frames for a device that takes `requestFrames` at a time: one request and a
// period more, in whole periods (384 frames, 8.7 ms, for the device request at 44.1 kHz). A device
// request always finds a whole request there once the mixing thread has run after the last one;
// where it has not (a busy core), the device mixes what the ring lacks itself, so its stream never
// waits on that thread being scheduled.
size_t mixAheadFrames(uint32_t outputRate, size_t requestFrames);

// The frames queued ahead of a command at worst: the ring, a device request filled and waiting
// for the server's room, and the server's buffer: about 60.5 ms at 44.1 kHz.
double commandLatencyMilliseconds(uint32_t outputRate, size_t requestFrames);

}  // namespace platform
