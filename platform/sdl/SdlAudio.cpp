// SDL audio output: one SDL audio device whose callback copies finished frames out of the mix
// made ahead on the mixing thread, and mixes what that thread has not made in time.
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
#include "platform/dbus/SystemRealtimeKit.h"
#include "platform/process/TraceMarks.h"
#include "platform/sdl/SdlIdentity.h"

namespace platform {
namespace {

// Real time through the desktop's real-time service (the system's on the system bus, a sandbox's
// portal), as desktops and sound servers ask it; else through SDL's (the service over a session bus).
bool raiseThroughDesktop(int priority, std::string& how) {
    if (raiseThroughDesktopRealtime(priority, how)) return true;
    const Sint64 tid = static_cast<Sint64>(::syscall(SYS_gettid));
    if (SDL_LinuxSetThreadPriorityAndPolicy(tid, SDL_THREAD_PRIORITY_HIGH, SCHED_RR) != 0) return false;
    // SDL picks its own priority, which may stand above the sound server's; a thread may always
    // lower its own.
    sched_param param{};
    if (sched_getparam(0, &param) == 0 && param.sched_priority > priority) {
        param.sched_priority = priority;
        sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
    }
    how = "granted through SDL's desktop service";
    return true;
}

// SDL's audio thread, which also speaks to a PulseAudio server (its requests, the writes): raised
// at its first request as the mixing thread is, since a thread of ordinary priority sharing a
// busy core with other programs answers the server late and the stream runs dry.
struct DeviceSide {
    MixAhead* ahead = nullptr;
    bool raised = false;
    // What the thread got; read on the game's thread only after the device is closed.
    ThreadPriority got;
};

// On SDL's audio thread: a copy, never a lock the game holds; a mix only where the mixing thread
// is late.
void pull(void* userdata, Uint8* stream, int len) {
    DeviceSide* side = static_cast<DeviceSide*>(userdata);
    if (!side->raised) {
        side->raised = true;
        // A sound server's own real-time thread (PipeWire calls back from one) is left as it is.
        const ThreadPriority now = currentThreadPriority();
        if (now.realTime) {
            side->got = now;
            side->got.how = "the sound server's own thread";
        } else {
            side->got = raiseAudioThread(&raiseThroughDesktop);
        }
    }
    side->ahead->pull(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

// The server's buffer asked through libpulse's PULSE_LATENCY_MSEC, read when the stream connects
// (within SDL_OpenAudioDevice), and taken out of the environment again right after, so no program
// the game starts (a browser) inherits it. A player's own value is left as it is.
class ServerBufferRequest {
public:
    ServerBufferRequest() {
        if (std::getenv(kVariable)) return;
        set_ = ::setenv(kVariable, std::to_string(serverBufferMilliseconds()).c_str(), 0) == 0;
    }
    ~ServerBufferRequest() {
        if (set_) ::unsetenv(kVariable);
    }
    ServerBufferRequest(const ServerBufferRequest&) = delete;
    ServerBufferRequest& operator=(const ServerBufferRequest&) = delete;

private:
    static constexpr const char* kVariable = "PULSE_LATENCY_MSEC";
    bool set_ = false;
};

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
        const uint32_t rate = mixer.outputRate();
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = deviceBufferFrames(rate);
        want.callback = &pull;
        side_ = DeviceSide{};
        want.userdata = &side_;
        SDL_AudioSpec have{};
        {
            // SDL asks a PulseAudio server (or PipeWire's, through libpulse) to hold one device
            // request, a few milliseconds: too little slack when another program delays the game on
            // its core.
            ServerBufferRequest buffer;
            // No changes allowed: SDL converts when the hardware wants another format. The device
            // starts paused: no request comes before the ring below is there.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (device_ == 0) {
            std::fprintf(stderr, "audio: no audio device opened: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // The ring holds more than the request the device was given.
        const size_t request = have.samples ? have.samples : want.samples;
        requestFrames_ = request;
        ahead_ = std::make_unique<MixAhead>(mixer, mixPeriodFrames(rate), mixAheadFrames(rate, request));
        side_.ahead = ahead_.get();
        // The device's first request finds the ring full.
        ahead_->prime();
        ahead_->start(true, &raiseThroughDesktop);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    DeviceCounts deviceCounts() const override { return deviceCountsOf(ahead_.get()); }

    void reportBeforeExit() const override {
        if (device_ != 0 && ahead_) report();
    }

    void close() override {
        if (device_ == 0) return;
        // The callback stops before the ring it reads goes.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        report();
        ahead_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // What the audio threads got and how the device fared: said when the device played silence
    // for a late mix, else only with the trace marks on (PELMO_TRACE_MARKS).
    void report() const {
        const bool wrong = ahead_->shortRequests() > 0;
        if (!wrong && !traceMarksOn()) return;
        const ThreadPriority mixing = ahead_->priority();
        if (mixing.known) std::fprintf(stderr, "audio: the mixing thread ran at %s\n", mixing.describe().c_str());
        if (side_.raised) std::fprintf(stderr, "audio: the device's thread ran at %s\n", side_.got.describe().c_str());
        std::fprintf(stderr, "audio: %llu device requests of %zu frames over a ring of %zu, %llu partly mixed by the "
                             "device, %llu left short\n",
                     static_cast<unsigned long long>(ahead_->requests()), requestFrames_, ahead_->aheadFrames(),
                     static_cast<unsigned long long>(ahead_->selfMixedRequests()),
                     static_cast<unsigned long long>(ahead_->shortRequests()));
    }

    std::unique_ptr<MixAhead> ahead_;
    DeviceSide side_;
    SDL_AudioDeviceID device_ = 0;
    size_t requestFrames_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
