// Sound server output (PulseAudio, or PipeWire's PulseAudio service): a thread of the game's runs a
// plain libpulse main loop and, at each of the server's requests, mixes and writes the whole
// request, so the stream's buffer stays as full as a plain client's and depends on that one thread.
// Where the thread runs without real-time priority the stream's latency grows on underruns and
// comes back down once it is steady (StreamLatency); a server that goes away (restarted) is
// connected to again for a bounded time, the game's commands applied meanwhile.
// Every wait on the server is bounded: a server that does not answer fails the open, and a close
// that finds the thread held leaves it behind.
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
#include "platform/audio/StreamLatency.h"
#include "platform/dbus/SystemRealtimeKit.h"
#include "platform/process/TraceMarks.h"
#include "platform/pulse/PulseApi.h"
#include "platform/pulse/PulseLoop.h"

namespace platform {
namespace {

// How long a server has to answer before it is taken as absent, and how long a close waits for
// the thread before leaving it behind.
constexpr int kAnswerMillis = 1500;
constexpr int kCloseMillis = 1000;
// How long an answered server has to start the stream playing before the game goes on silent.
constexpr int kStartMillis = 10000;
// The loop's wake with no request from the server (before the stream plays, while it is made
// again, after it is lost): the game's commands are still applied, so none waits on its side.
constexpr int kIdleMicros = 50000;
// A server gone: tried again this often, for this long, before the game goes on silent.
constexpr int kRetryMillis = 200;
constexpr int kReconnectMillis = 30000;
// The most latency the stream is let grow to on underruns.
constexpr int kMostLatencyMillis = 150;

using SteadyClock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

bool waitFor(sem_t& sem, int millis) { return waitPostedUntil(sem, monotonicAfter(millis * 1000000L)); }

const char* clientName() {
    const std::string& name = appIdentity().name;
    return name.empty() ? "Pelmo" : name.c_str();
}

// connecting: until the server answers and takes the stream's request (the open waits for that
// alone); starting: the stream asked, not yet playing (a freshly started server's session manager
// may take seconds to link it, and the game starts meanwhile, its commands applied); playing;
// reconnecting: the server went away and is asked again; failed (the open's answer) or lost
// (silent from then on).
enum class StreamState { connecting, starting, playing, reconnecting, failed, lost };

constexpr uint32_t kUnset = static_cast<uint32_t>(-1);

// The server's connection and its stream, shared by the backend and the thread that runs it, so
// a thread left behind by a close still has what it touches.
struct Connection : PlaybackStream {
    Connection(const PulseApi& bound, Mixer& mix, pa_mainloop* made)
        : api(bound),
          mixer(mix),
          loop(made),
          passes(bound, made),
          latency(StreamLatencyRule{static_cast<int>(serverBufferMilliseconds()), kMostLatencyMillis}) {
        sem_init(&settled, 0, 0);
        sem_init(&ended, 0, 0);
    }
    ~Connection() override {
        // Freed by whichever side lets go last, so a close's wake never finds it freed. The
        // deferred calls still held are let go first, as the loop lets go of its own.
        passes.letGo();
        api.mainloopFree(loop);
        sem_destroy(&settled);
        sem_destroy(&ended);
    }

    size_t writableBytes() override {
        // Within the server's request the library hands over what pa_stream_writable_size would
        // answer, and asking costs a system call (its check for a fork) at every request.
        if (offered != kNotOffered) return offered;
        const size_t n = api.streamWritableSize(stream);
        return n == static_cast<size_t>(-1) ? 0 : n;
    }
    void* beginWrite(size_t& bytes) override {
        void* data = nullptr;
        return api.streamBeginWrite(stream, &data, &bytes) == 0 ? data : nullptr;
    }
    bool commitWrite(void* data, size_t bytes) override {
        if (api.streamWrite(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) return false;
        if (offered != kNotOffered) offered = offered > bytes ? offered - bytes : 0;
        return true;
    }

    static constexpr size_t kNotOffered = static_cast<size_t>(-1);
    // The bytes the server's request left to write, while its callback runs (the thread's alone).
    size_t offered = kNotOffered;

    const PulseApi& api;
    Mixer& mixer;
    // Made by the open before the thread starts; woken by the close.
    pa_mainloop* const loop;
    // The loop as the thread runs it, and the interface the context is made with.
    PulseLoop passes;

    // The thread's alone.
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    SteadyClock::time_point begun = SteadyClock::now();
    SteadyClock::time_point answerBy{}, startBy{}, retryAt{}, retryUntil{};
    StreamLatency latency;
    bool adapts = false;
    bool playedOnce = false;
    SteadyClock::time_point lastWrite{};

    std::atomic<bool> stopping{false};
    std::atomic<StreamState> state{StreamState::connecting};
    // Posted once the stream is asked for or the open failed; `why` says why before it is.
    sem_t settled;
    std::string why;
    sem_t ended;
    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> underflows{0};
    std::atomic<uint64_t> returns{0};
    // The buffer the server gave (bytes), the latency asked and the most asked (milliseconds).
    std::atomic<uint32_t> bufferBytes{kUnset}, requestBytes{kUnset};
    std::atomic<int> latencyMillis{0}, mostLatencyMillis{0};
    // What the thread got; written before `raised`.
    ThreadPriority priority;
    std::atomic<bool> raised{false};
    // With the trace marks on: how long the writes took and how far apart they started, to tell
    // a write held up inside from a thread scheduled late (microseconds).
    std::atomic<long> longestWrite{0}, longestApart{0};
    std::atomic<uint64_t> writesOver[3] = {}, apartOver[3] = {};
};

// The thresholds of the counts above: a few milliseconds, the server's cycle, two of them.
constexpr long kWriteMarks[3] = {2000, 5000, 10000};
constexpr long kApartMarks[3] = {15000, 25000, 35000};

// The whole request mixed and written; with the trace marks on, also how long it took and how late.
void feedRequest(Connection& c) {
    if (!traceMarksOn()) {
        feedStream(c, c.mixer);
        return;
    }
    const SteadyClock::time_point begun = SteadyClock::now();
    // What the server held ahead of this write: a sound that starts in it is heard that much later.
    const size_t asked = c.writableBytes();
    const uint64_t plays = c.mixer.playsApplied();
    feedStream(c, c.mixer);
    const uint32_t buffer = c.bufferBytes.load(std::memory_order_relaxed);
    if (c.mixer.playsApplied() != plays && buffer != kUnset) {
        const uint64_t ahead = buffer > asked ? buffer - asked : 0;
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

void onWrite(pa_stream*, size_t nbytes, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    if (c.stopping.load(std::memory_order_acquire)) return;
    c.requests.fetch_add(1, std::memory_order_relaxed);
    c.offered = nbytes;
    feedRequest(c);
    c.offered = Connection::kNotOffered;
}

void onUnderflow(pa_stream*, void* userdata) {
    static_cast<Connection*>(userdata)->underflows.fetch_add(1, std::memory_order_relaxed);
}

// What the server gave, read on the thread as it changes.
void noteBuffer(Connection& c) {
    if (const pa_buffer_attr* attr = c.api.streamGetBufferAttr(c.stream)) {
        c.bufferBytes.store(attr->tlength, std::memory_order_relaxed);
        c.requestBytes.store(attr->minreq, std::memory_order_relaxed);
    }
}

void onBufferSet(pa_stream*, int success, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    if (success && c.stream) noteBuffer(c);
}

// A plain client's buffer: `millis` of latency asked in all, the request size the server's own.
pa_buffer_attr bufferFor(uint32_t rate, int millis) {
    pa_buffer_attr attr{};
    attr.maxlength = kUnset;
    attr.tlength = static_cast<uint32_t>(uint64_t{rate} * static_cast<uint32_t>(millis) / 1000 * 4);
    attr.prebuf = kUnset;
    attr.minreq = kUnset;
    attr.fragsize = kUnset;
    return attr;
}

bool openStream(Connection& c) {
    const uint32_t rate = c.mixer.outputRate();
    const pa_sample_spec spec{PA_SAMPLE_S16NE, rate, 2};
    c.stream = c.api.streamNew(c.context, clientName(), &spec, nullptr);
    if (!c.stream) return false;
    c.api.streamSetWriteCallback(c.stream, &onWrite, &c);
    c.api.streamSetUnderflowCallback(c.stream, &onUnderflow, &c);
    // A stream made again keeps the latency the trouble before grew it to.
    const pa_buffer_attr attr = bufferFor(rate, c.latency.millis());
    c.latencyMillis.store(c.latency.millis(), std::memory_order_relaxed);
    return c.api.streamConnectPlayback(c.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0;
}

// Neither call waits for the server: each queues its message and lets go.
void dropConnection(Connection& c) {
    if (c.stream) {
        c.api.streamSetWriteCallback(c.stream, nullptr, nullptr);
        c.api.streamSetUnderflowCallback(c.stream, nullptr, nullptr);
        c.api.streamDisconnect(c.stream);
        c.api.streamUnref(c.stream);
        c.stream = nullptr;
    }
    if (c.context) {
        c.api.contextDisconnect(c.context);
        c.api.contextUnref(c.context);
        c.context = nullptr;
    }
}

bool connectContext(Connection& c, SteadyClock::time_point now) {
    c.answerBy = now + Millis(kAnswerMillis);
    c.context = c.api.contextNew(c.passes.api(), clientName());
    return c.context && c.api.contextConnect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

void settle(Connection& c, StreamState state, const char* why) {
    if (why) c.why = why;
    c.state.store(state, std::memory_order_release);
    sem_post(&c.settled);
}

// The server (or the stream) gone: asked again a little later, until the retries' time is out.
void retryLater(Connection& c, SteadyClock::time_point now) {
    dropConnection(c);
    if (c.retryUntil == SteadyClock::time_point{}) c.retryUntil = now + Millis(kReconnectMillis);
    c.retryAt = now + Millis(kRetryMillis);
    c.state.store(now < c.retryUntil ? StreamState::reconnecting : StreamState::lost, std::memory_order_release);
}

// After each pass of the loop: the connection's progress, read from the library.
void advance(Connection& c, SteadyClock::time_point now) {
    const StreamState state = c.state.load(std::memory_order_relaxed);
    if (state == StreamState::failed || state == StreamState::lost) return;
    if (!c.context) {
        if (now < c.retryAt) return;
        if (!connectContext(c, now)) retryLater(c, now);
        return;
    }
    const pa_context_state_t cs = c.api.contextGetState(c.context);
    if (!c.stream) {
        const char* why = nullptr;
        if (cs == PA_CONTEXT_READY) {
            if (openStream(c)) {
                c.startBy = now + Millis(kStartMillis);
                if (state == StreamState::connecting) settle(c, StreamState::starting, nullptr);
                else c.state.store(StreamState::starting, std::memory_order_release);
                return;
            }
            why = "the sound server refused a stream";
        } else if (!PA_CONTEXT_IS_GOOD(cs)) {
            why = "no sound server answered";
        } else if (now > c.answerBy) {
            why = "the sound server did not answer in time";
        } else {
            return;
        }
        if (state == StreamState::connecting) return settle(c, StreamState::failed, why);
        return retryLater(c, now);
    }
    const pa_stream_state_t ss = c.api.streamGetState(c.stream);
    if (!PA_CONTEXT_IS_GOOD(cs) || !PA_STREAM_IS_GOOD(ss) || (state == StreamState::starting && now > c.startBy))
        return retryLater(c, now);
    if (state == StreamState::starting && ss == PA_STREAM_READY) {
        noteBuffer(c);
        if (c.playedOnce) c.returns.fetch_add(1, std::memory_order_relaxed);
        c.playedOnce = true;
        c.retryUntil = {};
        c.state.store(StreamState::playing, std::memory_order_release);
    }
}

// Without real time: the stream's latency follows its underruns.
void adapt(Connection& c, SteadyClock::time_point now) {
    const int before = c.latency.millis();
    const int64_t at = std::chrono::duration_cast<Millis>(now - c.begun).count();
    const int wanted = c.latency.update(at, c.underflows.load(std::memory_order_relaxed));
    if (wanted == before) return;
    const pa_buffer_attr attr = bufferFor(c.mixer.outputRate(), wanted);
    if (pa_operation* op = c.api.streamSetBufferAttr(c.stream, &attr, &onBufferSet, &c)) c.api.operationUnref(op);
    c.latencyMillis.store(wanted, std::memory_order_relaxed);
    c.mostLatencyMillis.store(c.latency.highest(), std::memory_order_relaxed);
}

void run(std::shared_ptr<Connection> shared) {
    Connection& c = *shared;
    // Named, so its processor time can be told from the game's in the system's thread list.
    pthread_setname_np(pthread_self(), "audio-pulse");
    c.priority = raiseAudioThread(&raiseThroughDesktopRealtime);
    c.adapts = !c.priority.realTime;
    c.mostLatencyMillis.store(c.latency.millis(), std::memory_order_relaxed);
    c.raised.store(true, std::memory_order_release);
    if (!connectContext(c, SteadyClock::now())) settle(c, StreamState::failed, "no sound server answered");
    while (!c.stopping.load(std::memory_order_acquire) && c.state.load() != StreamState::failed) {
        if (!c.passes.iterate(kIdleMicros)) {
            if (c.state.load() == StreamState::connecting) settle(c, StreamState::failed, "the sound server's loop broke");
            else c.state.store(StreamState::lost);
            break;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        advance(c, now);
        if (c.state.load(std::memory_order_relaxed) == StreamState::playing) {
            if (c.adapts) adapt(c, now);
        } else if (!c.stopping.load(std::memory_order_acquire)) {
            c.mixer.applyCommands();
        }
    }
    dropConnection(c);
    sem_post(&c.ended);
}

double millisecondsOf(uint32_t bytes, uint32_t rate) { return bytes == kUnset ? 0 : 1000.0 * bytes / 4 / rate; }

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
        pa_mainloop* loop = api->mainloopNew();
        if (!loop) {
            std::fprintf(stderr, "audio: no sound server loop could be made\n");
            return false;
        }
        auto c = std::make_shared<Connection>(*api, mixer, loop);
        mixer_ = &mixer;
        reported_ = false;
        mixer.attachMixingThread(true);
        connection_ = c;
        thread_ = std::thread(&run, c);
        const bool settled = waitFor(c->settled, kAnswerMillis + kCloseMillis);
        const StreamState state = c->state.load();
        if (!settled || state == StreamState::failed) {
            std::fprintf(stderr, "audio: no sound server stream: %s\n", settled ? c->why.c_str() : "no answer in time");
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
        c.api.mainloopWakeup(c.loop);
        if (waitFor(c.ended, kCloseMillis)) {
            thread_.join();
            mixer_->attachMixingThread(false);
        } else {
            // Held past any wait of its own: it touches nothing of the game's once it sees the stop.
            std::fprintf(stderr, "audio: the sound server's thread did not end within %d ms; left behind\n", kCloseMillis);
            thread_.detach();
        }
        connection_.reset();
    }

    // What the thread got and how the stream fared: said when the stream was lost or made again,
    // else only with the trace marks on (PELMO_TRACE_MARKS).
    void report() const {
        if (reported_) return;
        reported_ = true;
        const Connection& c = *connection_;
        const bool lost = c.state.load() == StreamState::lost;
        const uint64_t returns = c.returns.load(std::memory_order_relaxed);
        if (lost) std::fprintf(stderr, "audio: the sound server's stream ended; the game went on without sound\n");
        if (returns > 0)
            std::fprintf(stderr, "audio: the sound server went away and its stream was made again %llu time(s)\n",
                         static_cast<unsigned long long>(returns));
        if (!lost && returns == 0 && !traceMarksOn()) return;
        if (c.raised.load(std::memory_order_acquire)) {
            std::fprintf(stderr, "audio: the sound server's thread (a thread of the game's) ran at %s\n",
                         c.priority.describe().c_str());
            if (c.adapts)
                std::fprintf(stderr, "audio: without real time the stream's latency followed its underruns: %d ms "
                                     "at the end, %d ms at most (bound %d ms)\n",
                             c.latencyMillis.load(std::memory_order_relaxed),
                             c.mostLatencyMillis.load(std::memory_order_relaxed), kMostLatencyMillis);
        }
        const uint32_t rate = mixer_->outputRate();
        std::fprintf(stderr, "audio: %llu server requests, each written whole, over a buffer of %.1f ms (requests of "
                             "%.1f ms at least), %llu underflows\n",
                     static_cast<unsigned long long>(c.requests.load()), millisecondsOf(c.bufferBytes.load(), rate),
                     millisecondsOf(c.requestBytes.load(), rate), static_cast<unsigned long long>(c.underflows.load()));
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
    std::thread thread_;
    Mixer* mixer_ = nullptr;
    // Said once, whether at the exit or at the close.
    mutable bool reported_ = false;
};

}  // namespace

bool pulseServerAnswers(bool* stalled) {
    if (stalled) *stalled = false;
    const PulseApi* api = boundPulseApi(nullptr);
    if (!api) return false;
    pa_mainloop* loop = api->mainloopNew();
    if (!loop) return false;
    // Run as the output's thread runs its loop.
    PulseLoop passes(*api, loop);
    pa_context* context = api->contextNew(passes.api(), clientName());
    bool answered = false;
    if (context && api->contextConnect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const SteadyClock::time_point deadline = SteadyClock::now() + Millis(kAnswerMillis);
        bool refused = false;
        while (SteadyClock::now() < deadline && passes.iterate(kIdleMicros)) {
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
    passes.letGo();
    api->mainloopFree(loop);
    return answered;
}

std::unique_ptr<AudioBackend> createPulseAudio() { return std::make_unique<PulseOutput>(); }

}  // namespace platform
