// SDL audio output: one SDL audio device whose callback pulls the mixer.
#include <SDL.h>

#include <cstdio>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/sdl/SdlIdentity.h"

namespace platform {
namespace {

void pull(void* userdata, Uint8* stream, int len) {
    static_cast<Mixer*>(userdata)->mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

class SdlAudio : public AudioBackend {
public:
    ~SdlAudio() override { close(); }
    const char* name() const override { return "sdl"; }

    bool open(Mixer& mixer) override {
        close();
        // The sound server lists the stream by the program's name, under either window backend.
        applySdlAppNameHints();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: SDL audio did not start: %s\n", SDL_GetError());
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(mixer.outputRate());
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = deviceBufferFrames(mixer.outputRate());
        want.callback = &pull;
        want.userdata = &mixer;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts when the hardware wants another format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            std::fprintf(stderr, "audio: no audio device opened: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
