// SDL audio output: one SDL audio device whose callback copies finished frames out of the mix
// made ahead on the mixing thread.
#include <SDL.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MixAhead.h"
#include "platform/sdl/SdlIdentity.h"

namespace platform {
namespace {

// Real time through the desktop's real-time service (SDL speaks to it over D-Bus), for a player
// whose process may not ask the kernel itself.
bool raiseThroughDesktop(std::string& how) {
    const Sint64 tid = static_cast<Sint64>(::syscall(SYS_gettid));
    if (SDL_LinuxSetThreadPriorityAndPolicy(tid, SDL_THREAD_PRIORITY_HIGH, SCHED_RR) != 0) return false;
    how = "real-time priority (granted by the desktop's real-time service)";
    return true;
}

// SDL's audio thread, which also speaks to a PulseAudio server (its requests, the writes): raised
// at its first request as the mixing thread is, since a thread of ordinary priority sharing a
// busy core with other programs answers the server late and the stream runs dry.
struct DeviceSide {
    MixAhead* ahead = nullptr;
    bool raised = false;
    // What the thread got; read on the game's thread only after the device is closed.
    std::string how;
};

// On SDL's audio thread: a copy, never a lock the game holds, never a mix.
void pull(void* userdata, Uint8* stream, int len) {
    DeviceSide* side = static_cast<DeviceSide*>(userdata);
    if (!side->raised) {
        side->raised = true;
        // A sound server's own real-time thread (PipeWire calls back from one) is left as it is.
        side->how = sched_getscheduler(0) == SCHED_OTHER ? raiseAudioThread(&raiseThroughDesktop)
                                                         : "the real-time priority it had";
    }
    side->ahead->pull(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

class SdlAudio : public AudioBackend {
public:
    ~SdlAudio() override { close(); }
    const char* name() const override { return "sdl"; }

    bool open(Mixer& mixer) override {
        close();
        // The sound server lists the stream by the program's name, under either window backend.
        applySdlAppNameHints();
        // SDL asks a PulseAudio server (or PipeWire's, through libpulse) to hold one device
        // request, a few milliseconds: too little slack when another program delays the game on
        // its core. libpulse reads this when the stream connects; a player's own value wins.
        ::setenv("PULSE_LATENCY_MSEC", std::to_string(serverBufferMilliseconds()).c_str(), 0);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: SDL audio did not start: %s\n", SDL_GetError());
            return false;
        }
        const uint32_t rate = mixer.outputRate();
        ahead_ = std::make_unique<MixAhead>(mixer, mixPeriodFrames(rate), mixAheadFrames(rate));
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = deviceBufferFrames(rate);
        want.callback = &pull;
        side_ = DeviceSide{};
        side_.ahead = ahead_.get();
        want.userdata = &side_;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts when the hardware wants another format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            std::fprintf(stderr, "audio: no audio device opened: %s\n", SDL_GetError());
            ahead_.reset();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // The device's first request finds the ring full.
        ahead_->prime();
        ahead_->start(true, &raiseThroughDesktop);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    DeviceCounts deviceCounts() const override { return deviceCountsOf(ahead_.get()); }

    void close() override {
        if (device_ == 0) return;
        // The callback stops before the ring it reads goes.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        if (side_.raised) std::fprintf(stderr, "audio: the device's thread ran at %s\n", side_.how.c_str());
        if (ahead_->shortRequests() > 0)
            std::fprintf(stderr, "audio: %llu of %llu device requests found the mix late\n",
                         static_cast<unsigned long long>(ahead_->shortRequests()),
                         static_cast<unsigned long long>(ahead_->requests()));
        ahead_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    std::unique_ptr<MixAhead> ahead_;
    DeviceSide side_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
