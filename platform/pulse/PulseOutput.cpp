// Sound server output (PulseAudio, or PipeWire's PulseAudio service): a task of its own runs a
// plain libpulse main loop and, at each of the server's requests, mixes and writes the whole
// request, so the stream's buffer stays as full as a plain client's and depends on that one task.
// The task runs in a process of its own on the game's memory (OwnGroupWorker), so that the kernel
// weighs it as it weighs a plain client, not as a thread of a game whose share its drawing has
// spent; and every call into libpulse, the server's probe too, is made in that one process, since
// the library refuses to work in any process but the first that used it.
// Every wait on the server is bounded: a server that does not answer fails the open, one that
// goes away ends the stream quietly, and a close that finds the task held leaves it behind.
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/AppIdentity.h"
#include "platform/audio/AudioBackends.h"
#include "platform/audio/AudioPriority.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MonotonicWait.h"
#include "platform/audio/StreamFeed.h"
#include "platform/dbus/SystemRealtimeKit.h"
#include "platform/process/OwnSchedulingGroup.h"
#include "platform/process/TraceMarks.h"
#include "platform/pulse/PulseApi.h"

namespace platform {
namespace {

// How long a server has to answer before it is taken as absent, and how long a close waits for
// the thread before leaving it behind.
constexpr int kAnswerMillis = 1500;
constexpr int kCloseMillis = 1000;
// How long an answered server has to start the stream playing before the game goes on silent.
constexpr int kStartMillis = 10000;
// The loop's wake with no request from the server (before the stream plays, after it is lost):
// the game's commands are still applied, so none waits on its side for good.
constexpr int kIdleMicros = 50000;

using SteadyClock = std::chrono::steady_clock;

bool waitFor(sem_t& sem, int millis) { return waitPostedUntil(sem, monotonicAfter(millis * 1000000L)); }

const char* clientName() {
    const std::string& name = appIdentity().name;
    return name.empty() ? "Pelmo" : name.c_str();
}

// One main loop's pass: waits up to `micros` for the server; false when the loop broke.
bool iterate(const PulseApi& api, pa_mainloop* loop, int micros) {
    return api.mainloopPrepare(loop, micros) >= 0 && api.mainloopPoll(loop) >= 0 && api.mainloopDispatch(loop) >= 0;
}

// connecting: until the server answers and takes the stream's request (the open waits for that
// alone); starting: the stream asked, not yet playing (a freshly started server's session manager
// may take seconds to link it, and the game starts meanwhile, its commands applied); then playing,
// or failed (the open's answer) or lost (silent from then on).
enum class StreamState { connecting, starting, playing, failed, lost };

// The server's connection and its stream, shared by the backend and the thread that runs it, so
// a thread left behind by a close still has what it touches.
struct Connection : PlaybackStream {
    Connection(const PulseApi& bound, Mixer& mix) : api(bound), mixer(mix) {
        sem_init(&settled, 0, 0);
        sem_init(&ended, 0, 0);
    }
    ~Connection() override {
        // Freed by whichever side lets go last, so a close's wake never finds it freed.
        if (loop) api.mainloopFree(loop);
        sem_destroy(&settled);
        sem_destroy(&ended);
    }

    size_t writableBytes() override {
        const size_t n = api.streamWritableSize(stream);
        return n == static_cast<size_t>(-1) ? 0 : n;
    }
    void* beginWrite(size_t& bytes) override {
        void* data = nullptr;
        return api.streamBeginWrite(stream, &data, &bytes) == 0 ? data : nullptr;
    }
    bool commitWrite(void* data, size_t bytes) override {
        return api.streamWrite(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0;
    }

    const PulseApi& api;
    Mixer& mixer;
    // Made by the task; read by the close only once the task has settled.
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::atomic<bool> stopping{false};
    std::atomic<StreamState> state{StreamState::connecting};
    // Posted once the stream plays or the open failed; `why` says why before it is.
    sem_t settled;
    std::string why;
    sem_t ended;
    // Set by the task as it ends on its own; a task killed from outside never sets it.
    std::atomic<bool> finished{false};
    // The task's process, 0 where a thread of the game's runs it.
    pid_t process = 0;
    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> underflows{0};
    // The buffer the server gave and what the thread got; written before `settled` and `raised`.
    pa_buffer_attr buffer{};
    ThreadPriority priority;
    std::atomic<bool> raised{false};
    // With the trace marks on: how long the writes took and how far apart they started, to tell
    // a write held up inside from a thread scheduled late (microseconds). Only the thread writes.
    SteadyClock::time_point lastWrite{};
    std::atomic<long> longestWrite{0}, longestApart{0};
    std::atomic<uint64_t> writesOver[3] = {}, apartOver[3] = {};
};

// The thresholds of the counts above: a few milliseconds, the server's cycle, two of them.
constexpr long kWriteMarks[3] = {2000, 5000, 10000};
constexpr long kApartMarks[3] = {15000, 25000, 35000};

void onWrite(pa_stream*, size_t, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    if (c.stopping.load(std::memory_order_acquire)) return;
    c.requests.fetch_add(1, std::memory_order_relaxed);
    if (!traceMarksOn()) {
        feedStream(c, c.mixer);
        return;
    }
    const SteadyClock::time_point begun = SteadyClock::now();
    // What the server held ahead of this write: a sound that starts in it is heard that much later.
    const size_t asked = c.writableBytes();
    const uint64_t plays = c.mixer.playsApplied();
    feedStream(c, c.mixer);
    if (c.mixer.playsApplied() != plays && c.buffer.tlength != static_cast<uint32_t>(-1)) {
        const uint64_t ahead = c.buffer.tlength > asked ? c.buffer.tlength - asked : 0;
        traceMark("audio-play-written", static_cast<long>(ahead * 1000000 / 4 / c.mixer.outputRate()));
    }
    const auto micros = [](SteadyClock::duration d) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
    };
    const long took = micros(SteadyClock::now() - begun);
    const long apart = c.lastWrite == SteadyClock::time_point{} ? 0 : micros(begun - c.lastWrite);
    c.lastWrite = begun;
    if (took > c.longestWrite.load(std::memory_order_relaxed)) c.longestWrite.store(took, std::memory_order_relaxed);
    if (apart > c.longestApart.load(std::memory_order_relaxed)) c.longestApart.store(apart, std::memory_order_relaxed);
    for (int i = 0; i < 3; ++i) {
        if (took > kWriteMarks[i]) c.writesOver[i].fetch_add(1, std::memory_order_relaxed);
        if (apart > kApartMarks[i]) c.apartOver[i].fetch_add(1, std::memory_order_relaxed);
    }
}

void onUnderflow(pa_stream*, void* userdata) {
    static_cast<Connection*>(userdata)->underflows.fetch_add(1, std::memory_order_relaxed);
}

bool openStream(Connection& c) {
    const uint32_t rate = c.mixer.outputRate();
    const pa_sample_spec spec{PA_SAMPLE_S16NE, rate, 2};
    c.stream = c.api.streamNew(c.context, clientName(), &spec, nullptr);
    if (!c.stream) return false;
    c.api.streamSetWriteCallback(c.stream, &onWrite, &c);
    c.api.streamSetUnderflowCallback(c.stream, &onUnderflow, &c);
    // A plain client's buffer: the server's whole latency is asked, its request size its own.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(uint64_t{rate} * serverBufferMilliseconds() / 1000 * 4);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    return c.api.streamConnectPlayback(c.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0;
}

void settle(Connection& c, StreamState state, const char* why) {
    if (why) c.why = why;
    c.state.store(state, std::memory_order_release);
    sem_post(&c.settled);
}

// After each pass of the loop: the connection's progress, read from the library.
void advance(Connection& c, SteadyClock::time_point deadline) {
    const pa_context_state_t cs = c.api.contextGetState(c.context);
    const pa_stream_state_t ss = c.stream ? c.api.streamGetState(c.stream) : PA_STREAM_UNCONNECTED;
    const StreamState state = c.state.load(std::memory_order_relaxed);
    if (state == StreamState::connecting) {
        if (!PA_CONTEXT_IS_GOOD(cs)) return settle(c, StreamState::failed, "no sound server answered");
        if (cs == PA_CONTEXT_READY && !c.stream) {
            if (!openStream(c)) return settle(c, StreamState::failed, "the sound server refused a stream");
            return settle(c, StreamState::starting, nullptr);
        }
        if (SteadyClock::now() > deadline) return settle(c, StreamState::failed, "the sound server did not answer in time");
    } else if (state == StreamState::starting) {
        if (!PA_CONTEXT_IS_GOOD(cs) || !PA_STREAM_IS_GOOD(ss) ||
            SteadyClock::now() > deadline + std::chrono::milliseconds(kStartMillis)) {
            c.state.store(StreamState::lost, std::memory_order_release);
        } else if (ss == PA_STREAM_READY) {
            if (const pa_buffer_attr* attr = c.api.streamGetBufferAttr(c.stream)) c.buffer = *attr;
            c.state.store(StreamState::playing, std::memory_order_release);
        }
    } else if (state == StreamState::playing && (!PA_CONTEXT_IS_GOOD(cs) || !PA_STREAM_IS_GOOD(ss))) {
        c.state.store(StreamState::lost, std::memory_order_release);
    }
}

// The one process every call into libpulse is made in, started at the first; it lives as long as
// the game (ended with it).
OwnGroupWorker& pulseWorker() {
    static OwnGroupWorker* const worker = new OwnGroupWorker;
    return *worker;
}

void run(std::shared_ptr<Connection> shared) {
    Connection& c = *shared;
    // Named, so its processor time can be told from the game's in the system's thread list.
    pthread_setname_np(pthread_self(), "audio-pulse");
    c.priority = raiseAudioThread(&raiseThroughSystemRealtimeKit, c.process != 0);
    c.raised.store(true, std::memory_order_release);
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(kAnswerMillis);
    c.loop = c.api.mainloopNew();
    if (!c.loop) {
        settle(c, StreamState::failed, "no sound server loop could be made");
    } else {
        c.context = c.api.contextNew(c.api.mainloopGetApi(c.loop), clientName());
        if (!c.context || c.api.contextConnect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            settle(c, StreamState::failed, "no sound server answered");
    }
    while (!c.stopping.load(std::memory_order_acquire) && c.state.load() != StreamState::failed) {
        if (!iterate(c.api, c.loop, kIdleMicros)) {
            const StreamState now = c.state.load();
            if (now == StreamState::playing || now == StreamState::starting) c.state.store(StreamState::lost);
            break;
        }
        advance(c, deadline);
        if (c.state.load(std::memory_order_relaxed) != StreamState::playing && !c.stopping.load(std::memory_order_acquire))
            c.mixer.applyCommands();
    }
    if (c.state.load() == StreamState::connecting) settle(c, StreamState::failed, "the sound server's loop broke");
    // Neither call waits for the server: each queues its message and lets go.
    if (c.stream) {
        c.api.streamDisconnect(c.stream);
        c.api.streamUnref(c.stream);
    }
    if (c.context) {
        c.api.contextDisconnect(c.context);
        c.api.contextUnref(c.context);
    }
    c.finished.store(true, std::memory_order_release);
    sem_post(&c.ended);
}

// Once the task has gone: one killed from outside (a player's kill, the kernel out of memory)
// never said so; the game goes on without sound, and its close does not wait for it.
void afterTask(Connection& c) {
    if (c.finished.load(std::memory_order_acquire)) return;
    // Nothing else writes the state once the task is gone.
    const StreamState state = c.state.load(std::memory_order_acquire);
    if (state == StreamState::playing || state == StreamState::starting) c.state.store(StreamState::lost);
    if (state == StreamState::connecting) {
        c.state.store(StreamState::failed);
        c.why = "the sound server's task was ended";
        sem_post(&c.settled);
    }
    sem_post(&c.ended);
}

double millisecondsOf(uint32_t bytes, uint32_t rate) { return bytes == static_cast<uint32_t>(-1) ? 0 : 1000.0 * bytes / 4 / rate; }

class PulseOutput : public AudioBackend {
public:
    ~PulseOutput() override { close(); }
    const char* name() const override { return "pulse"; }

    bool open(Mixer& mixer) override {
        close();
        std::string why;
        const PulseApi* api = boundPulseApi(&why);
        if (!api) {
            std::fprintf(stderr, "audio: %s could not be loaded: %s\n", kPulseLibrary, why.c_str());
            return false;
        }
        auto c = std::make_shared<Connection>(*api, mixer);
        mixer_ = &mixer;
        reported_ = false;
        mixer.attachMixingThread(true);
        connection_ = c;
        c->process = pulseWorker().process();
        pulseWorker().post([c] { run(c); }, [c] { afterTask(*c); });
        const auto opened = [&] {
            const StreamState state = c->state.load();
            return state == StreamState::starting || state == StreamState::playing;
        };
        if (!waitFor(c->settled, kAnswerMillis + kCloseMillis) || !opened()) {
            std::fprintf(stderr, "audio: no sound server stream: %s\n",
                         c->state.load() == StreamState::failed ? c->why.c_str() : "no answer in time");
            stopThread();
            return false;
        }
        return true;
    }

    DeviceCounts deviceCounts() const override {
        DeviceCounts counts;
        if (connection_) {
            counts.requests = connection_->requests.load(std::memory_order_relaxed);
            counts.late = connection_->underflows.load(std::memory_order_relaxed);
        }
        return counts;
    }

    void reportBeforeExit() const override {
        if (connection_) report();
    }

    void close() override {
        if (!connection_) return;
        report();
        stopThread();
    }

private:
    void stopThread() {
        Connection& c = *connection_;
        c.stopping.store(true, std::memory_order_release);
        // Made before the task settled; a task that has not settled yet sees the stop as it does.
        if (c.state.load(std::memory_order_acquire) != StreamState::connecting && c.loop) c.api.mainloopWakeup(c.loop);
        if (waitFor(c.ended, kCloseMillis)) {
            mixer_->attachMixingThread(false);
        } else {
            // Held past any wait of its own: it touches nothing of the game's once it sees the stop.
            std::fprintf(stderr, "audio: the sound server's task did not end within %d ms; left behind\n", kCloseMillis);
        }
        connection_.reset();
    }

    // What the thread got and how the stream fared: said when the stream was lost, else only
    // with the trace marks on (PELMO_TRACE_MARKS).
    void report() const {
        if (reported_) return;
        reported_ = true;
        const Connection& c = *connection_;
        const bool lost = c.state.load() == StreamState::lost;
        if (lost) std::fprintf(stderr, "audio: the sound server's stream ended; the game went on without sound\n");
        if (!lost && !traceMarksOn()) return;
        if (c.raised.load(std::memory_order_acquire))
            std::fprintf(stderr, "audio: the sound server's %s ran at %s\n",
                         c.process ? "process (a scheduling group of its own)" : "thread", c.priority.describe().c_str());
        const uint32_t rate = mixer_->outputRate();
        std::fprintf(stderr, "audio: %llu server requests, each written whole, over a buffer of %.1f ms (requests of "
                             "%.1f ms at least), %llu underflows\n",
                     static_cast<unsigned long long>(c.requests.load()), millisecondsOf(c.buffer.tlength, rate),
                     millisecondsOf(c.buffer.minreq, rate), static_cast<unsigned long long>(c.underflows.load()));
        if (!lost)
            std::fprintf(stderr, "audio: writes over 2/5/10 ms: %llu/%llu/%llu (longest %.1f ms); starts over 15/25/35 ms "
                                 "apart: %llu/%llu/%llu (longest %.1f ms)\n",
                         static_cast<unsigned long long>(c.writesOver[0].load()),
                         static_cast<unsigned long long>(c.writesOver[1].load()),
                         static_cast<unsigned long long>(c.writesOver[2].load()), c.longestWrite.load() / 1000.0,
                         static_cast<unsigned long long>(c.apartOver[0].load()),
                         static_cast<unsigned long long>(c.apartOver[1].load()),
                         static_cast<unsigned long long>(c.apartOver[2].load()), c.longestApart.load() / 1000.0);
    }

    std::shared_ptr<Connection> connection_;
    Mixer* mixer_ = nullptr;
    // Said once, whether at the exit or at the close.
    mutable bool reported_ = false;
};

}  // namespace

namespace {

bool probeServer(const PulseApi* api, bool* stalled) {
    pa_mainloop* loop = api->mainloopNew();
    if (!loop) return false;
    pa_context* context = api->contextNew(api->mainloopGetApi(loop), clientName());
    bool answered = false;
    if (context && api->contextConnect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(kAnswerMillis);
        bool refused = false;
        while (SteadyClock::now() < deadline && iterate(*api, loop, kIdleMicros)) {
            const pa_context_state_t state = api->contextGetState(context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                refused = true;
                break;
            }
            if (state == PA_CONTEXT_READY) {
                answered = true;
                break;
            }
        }
        // Connected (or connecting) and never answered: a stopped or stuck server, which any other
        // way to it would wait on without a bound too.
        if (stalled) *stalled = !answered && !refused && SteadyClock::now() >= deadline;
        api->contextDisconnect(context);
    }
    if (context) api->contextUnref(context);
    api->mainloopFree(loop);
    return answered;
}

struct Probe {
    Probe() { sem_init(&done, 0, 0); }
    ~Probe() { sem_destroy(&done); }
    sem_t done;
    bool answered = false;
    bool stalled = false;
};

}  // namespace

bool pulseServerAnswers(bool* stalled) {
    if (stalled) *stalled = false;
    const PulseApi* api = boundPulseApi(nullptr);
    if (!api) return false;
    auto probe = std::make_shared<Probe>();
    pulseWorker().post(
        [api, probe] {
            probe->answered = probeServer(api, &probe->stalled);
            sem_post(&probe->done);
        },
        [probe] { sem_post(&probe->done); });
    // The probe bounds its own wait; this one only covers a worker held by an earlier task.
    if (!waitFor(probe->done, kAnswerMillis + kCloseMillis)) return false;
    if (stalled) *stalled = probe->stalled;
    return probe->answered;
}

std::unique_ptr<AudioBackend> createPulseAudio() { return std::make_unique<PulseOutput>(); }

}  // namespace platform
