// SDL audio output: one SDL audio device whose callback mixes each request itself, on the one
// thread that also speaks to the sound server, as a plain single-threaded client does.
#include <SDL.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/AudioPriority.h"
#include "platform/dbus/SystemRealtimeKit.h"
#include "platform/process/TraceMarks.h"
#include "platform/sdl/SdlIdentity.h"

namespace platform {
namespace {

// Real time through the system's real-time service on the system bus, as desktops and sound
// servers ask it; else through SDL's (a sandbox's portal, or the service over a session bus).
bool raiseThroughDesktop(int priority, std::string& how) {
    if (raiseThroughSystemRealtimeKit(priority, how)) return true;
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

// SDL's audio thread, which also speaks to a PulseAudio server (its requests, the writes) and
// mixes: raised at its first request, since a thread of ordinary priority sharing a busy core
// with other programs answers the server late and the stream runs dry. A mix made ahead on a
// second thread made each request wait on that thread too wherever it was preempted: at normal
// priority beside busy programs the stream ran dry two to four times as often as a plain client's.
struct DeviceSide {
    Mixer* mixer = nullptr;
    bool raised = false;
    // What the thread got; read on the game's thread only after the device is closed.
    ThreadPriority got;
    std::atomic<uint64_t> requests{0};
};

// On SDL's audio thread: the mix of the request, never a lock the game holds (its commands come
// over the mixer's lock-free queue).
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
    side->mixer->mix(reinterpret_cast<int16_t*>(stream), len / 4);
    side->requests.fetch_add(1, std::memory_order_relaxed);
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
        side_.mixer = &mixer;
        side_.raised = false;
        side_.got = ThreadPriority{};
        side_.requests = 0;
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
        requestFrames_ = have.samples ? have.samples : want.samples;
        // From the first request on the mixer is the device thread's; SDL calls back at the
        // device's pace even where the server is lost, so the game's commands are still applied.
        mixer_ = &mixer;
        mixer.attachMixingThread(true);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // Every request is mixed whole where it is taken: none is ever left short.
    DeviceCounts deviceCounts() const override {
        DeviceCounts counts;
        if (device_ != 0) counts.requests = side_.requests.load(std::memory_order_relaxed);
        return counts;
    }

    void close() override {
        if (device_ == 0) return;
        // The callback stops before the mixer is the game's again.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        mixer_->attachMixingThread(false);
        mixer_ = nullptr;
        report();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // What the device's thread got and how many requests it mixed: a mix on the device's own
    // thread leaves no request short, so this is said only with the trace marks on
    // (PELMO_TRACE_MARKS).
    void report() const {
        if (!traceMarksOn()) return;
        if (side_.raised) std::fprintf(stderr, "audio: the device's thread ran at %s\n", side_.got.describe().c_str());
        std::fprintf(stderr, "audio: %llu device requests of %zu frames, each mixed on the device's thread\n",
                     static_cast<unsigned long long>(side_.requests.load(std::memory_order_relaxed)), requestFrames_);
    }

    DeviceSide side_;
    Mixer* mixer_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    size_t requestFrames_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
