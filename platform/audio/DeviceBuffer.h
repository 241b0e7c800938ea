// How much sound sits between a command and the ear: the audio device's request, the sound
// server's buffer, the mixing thread's period and the ring of frames it keeps ahead of the device,
// in frames, for an output rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The frames the audio device is asked to take at a time: about 23 ms, as a power of two (1024
// frames at 44.1 kHz). SDL's PulseAudio output writes at most one request each time the server
// asks for more, and the server asks for a quarter of its buffer at a time; a shorter request left
// the stream's fill sinking until any delay on a busy core ran it dry, where a plain client, which
// writes all the server asks, keeps it full.
uint16_t deviceBufferFrames(uint32_t outputRate);

// What the game asks a PulseAudio server (or PipeWire's) to hold for its stream, in milliseconds,
// through libpulse's PULSE_LATENCY_MSEC: as much as the command latency below leaves beside one
// device request.
uint32_t serverBufferMilliseconds();

// The mixing thread's step: a sixteenth of a device request (64 frames, 1.5 ms, at 44.1 kHz).
size_t mixPeriodFrames(uint32_t outputRate);

// The ring of finished frames for a device that takes `requestFrames` at a time: whole periods, as
// many as fit beside the request and the server's buffer within 63 ms, one period at least (64
// frames for the request asked at 44.1 kHz). What a request finds missing there the device mixes
// itself, so its stream never waits on the mixing thread being scheduled.
size_t mixAheadFrames(uint32_t outputRate, size_t requestFrames);

// The frames queued ahead of a command at worst: the ring, a device request filled and waiting
// for the server's room, and the server's buffer: about 62.7 ms at 44.1 kHz.
double commandLatencyMilliseconds(uint32_t outputRate, size_t requestFrames);

}  // namespace platform
