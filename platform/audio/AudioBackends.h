// Choosing the audio output once at start-up from a small table, and the synthesiser behind music.
#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"

namespace platform {

struct AudioBackendEntry {
    const char* name;
    std::unique_ptr<AudioBackend> (*create)();
};

// Installs the named audio output; null takes PELMO_AUDIO from the environment, else the one that
// matches the running window backend: "headless" for headless; otherwise "pulse" where a sound
// server answers and no SDL output is named (SDL_AUDIODRIVER), else "sdl". Also installs the MIDI
// synthesiser. False when no entry has the name.
bool startAudioBackend(const char* name);
void stopAudioBackend();

std::unique_ptr<AudioBackend> createSdlAudio();
std::unique_ptr<AudioBackend> createPulseAudio();
// True when libpulse loads and a sound server (PulseAudio, or PipeWire's service) answers within
// a second and a half; never starts one. `stalled`, when given, tells a server that took the
// connection and did not answer in that time (stopped, stuck, or no sound server at all).
bool pulseServerAnswers(bool* stalled = nullptr);
std::unique_ptr<AudioBackend> createHeadlessAudio();
std::unique_ptr<MidiSynth> createFluidSynth(uint32_t sampleRate);

}  // namespace platform
