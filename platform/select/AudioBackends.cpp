// The audio output table and the start-up choice.
#include "platform/audio/AudioBackends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"

namespace platform {
namespace {

const AudioBackendEntry kAudioBackends[] = {
    {"pulse", &createPulseAudio},
    {"sdl", &createSdlAudio},
    {"headless", &createHeadlessAudio},
};

}  // namespace

bool startAudioBackend(const char* name) {
    if (!name) name = std::getenv("PELMO_AUDIO");
    if (!name || !*name) {
        Backend* video = currentBackend();
        if (video && std::strcmp(video->name(), "headless") == 0) {
            name = "headless";
        } else {
            // A server of our own writes the stream as a plain client does; an SDL output a player
            // (or a test) names with SDL's own variable is kept.
            const char* sdlDriver = std::getenv("SDL_AUDIODRIVER");
            bool stalled = false;
            if (sdlDriver && *sdlDriver)
                name = "sdl";
            else if (pulseServerAnswers(&stalled))
                name = "pulse";
            else if (stalled) {
                // SDL's outputs reach the same server (its own, or ALSA's plugin for it) and wait on
                // it with no bound, holding the start and every stop signal: the game plays on
                // silently, on the audio clock, rather than freeze.
                std::fprintf(stderr, "audio: the sound server took the connection but did not answer; the game runs without sound\n");
                name = "headless";
            } else
                name = "sdl";
        }
    }
    setMidiSynthFactory(&createFluidSynth);
    for (const AudioBackendEntry& e : kAudioBackends) {
        if (std::strcmp(e.name, name) != 0) continue;
        setAudioBackend(e.create());
        return true;
    }
    std::fprintf(stderr, "platform: no audio output named '%s'\n", name);
    return false;
}

void stopAudioBackend() { setAudioBackend(nullptr); }

}  // namespace platform
