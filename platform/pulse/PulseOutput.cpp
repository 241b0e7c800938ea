// Sound server output (PulseAudio, or PipeWire's PulseAudio service): a thread of the game's runs a
// plain libpulse main loop and, at each of the server's requests, mixes and writes the whole
// request, so the stream's buffer stays as full as a plain client's and depends on that one thread.
// While nothing but the music has sounded for a second, the stream asks PulseAudio for a deeper
// buffer written in larger requests, some 27 a second instead of some ninety; the game's next command
// wakes the thread, which asks the server where it is reading and writes again from just past
// there, the command in it (the stream's own rewrite: a write that seeks back over what the server
// has not yet read), then goes back to the plain buffer.
// Where the thread runs without real-time priority the stream's latency grows on underruns and
// comes back down once it is steady (StreamLatency); a server that goes away (restarted) is
// connected to again for a bounded time, the game's commands applied meanwhile.
// Every wait on the server is bounded: a server that does not answer fails the open, and a close
// that finds the thread held leaves it behind.
#include <pthread.h>
#include <semaphore.h>

#include <algorithm>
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
// A stream the server has asked nothing of for this long since an underrun is stuck, whatever the
// cause (after an underrun the server plays again only once it holds its start threshold, and
// asks for nothing until then), and is made again as after a server's restart. A stream written
// again asks within its latency (75 ms at the most); a fresh sink's first cycle may take two
// seconds, but no underrun comes before it.
constexpr int kStuckMillis = 1000;
// Writing far ahead: after this long with nothing but the stream sounding, the buffer asked is
// this deep (at least; 50 ms over an adapted latency), and on the game's next command what lies
// more than the margin past the server's read is written again. The depth is bounded so that a
// stopped game (kill -STOP, a debugger) falls silent within 100 ms, as with the plain buffer. The
// margin grows by the sink's latency and by the time the server took to say where it reads: a
// machine that slow may take as long again before the server has the rewrite. The loop's wake without a request while the
// buffer is deep: the game's commands wake it themselves.
constexpr int kQuietMillis = 1000;
constexpr int kDeepMillis = 95;
constexpr int kDeepOverPlainMillis = 50;
constexpr int kRewriteMarginMillis = 5;
constexpr int kMostRewriteMarginMillis = 40;
// Requests the server makes while its answer is awaited are let pass for this long (the deeper
// buffer's requests are about 36 ms apart, so the second is written).
constexpr int kLeavingMillis = 30;
constexpr int kDeepIdleMicros = 1000000;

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

// plain: the plain client's buffer; deep: written far ahead while only the stream sounds;
// leaving: the server asked where it reads, nothing written until it answers.
enum class Depth { plain, deep, leaving };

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
        // A rewrite's first write goes to where the server has not yet read, by its absolute place:
        // the server then counts what it took back as missing, so the stream's fill comes back to
        // the buffer asked rather than to the deep one.
        const int64_t at = writeAt;
        writeAt = -1;
        const bool placed = at >= 0;
        if (api.streamWrite(stream, data, bytes, nullptr, placed ? at : 0, placed ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE) != 0)
            return false;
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
    Depth depth = Depth::plain;
    // The server rewrites a stream's unread part as asked (PulseAudio; PipeWire's service is not
    // relied on for it), known once it said its name.
    bool rewrites = false;
    // The absolute byte place of the next write, where a rewrite starts (-1: after the last).
    int64_t writeAt = -1;
    SteadyClock::time_point timingAsked{};
    bool adapts = false;
    bool playedOnce = false;
    SteadyClock::time_point lastWrite{};
    // The server's first underrun since its last request (zero: none).
    SteadyClock::time_point underrunUnasked{};
    // The underruns counted when the server was asked where it reads.
    uint64_t underflowsAsked = 0;

    std::atomic<bool> stopping{false};
    std::atomic<StreamState> state{StreamState::connecting};
    // Posted once the stream is asked for or the open failed; `why` says why before it is.
    sem_t settled;
    std::string why;
    sem_t ended;
    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> underflows{0};
    std::atomic<uint64_t> returns{0};
    // Spells written far ahead, and the rewrites that ended them (frames taken back in all).
    std::atomic<uint64_t> deepSpells{0}, rewritten{0}, framesTakenBack{0};
    // Writes of what the server had asked for and not been given (see writeOwed).
    std::atomic<uint64_t> owedWrites{0};
    // Streams made again because the server had stopped asking (see kStuckMillis).
    std::atomic<uint64_t> unstuck{0};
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

void leaveDeep(Connection& c);
void endDeep(Connection& c, size_t takenBack, size_t margin, int64_t writeIndex);

void onWrite(pa_stream*, size_t nbytes, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    if (c.stopping.load(std::memory_order_acquire)) return;
    c.requests.fetch_add(1, std::memory_order_relaxed);
    c.underrunUnasked = {};
    // Further ahead, a command is written where the server reads now, not at the buffer's end:
    // nothing is written until the server says where that is.
    if (c.depth == Depth::deep && (c.mixer.commandsPending() || !c.mixer.historyIntact() || c.mixer.streamEndInSight())) leaveDeep(c);
    if (c.depth == Depth::leaving) {
        // The server's answer is late and it asks again: what it holds would run out before a
        // rewrite landed, so the command goes into this write, as with the plain buffer.
        // (The request let pass before it is written with the rest, at the answer or now.)
        if (SteadyClock::now() - c.timingAsked < Millis(kLeavingMillis)) return;
        endDeep(c, 0, 0, 0);
        return;
    }
    c.offered = nbytes;
    feedRequest(c);
    c.offered = Connection::kNotOffered;
}

// What the server asked for and was not given (requests let pass while its answer on a rewrite was
// awaited) is written now. After an underrun the server plays again only once it holds its start
// threshold, and it asks for nothing more until then: with part of its requests left unwritten it
// may never reach it, and the stream would stay silent for good while the game goes on.
void writeOwed(Connection& c) {
    if (c.offered != Connection::kNotOffered || c.depth == Depth::leaving) return;
    const size_t owed = c.writableBytes();
    if (owed == 0) return;
    c.owedWrites.fetch_add(1, std::memory_order_relaxed);
    c.offered = owed;
    feedRequest(c);
    c.offered = Connection::kNotOffered;
}

void onUnderflow(pa_stream*, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    c.underflows.fetch_add(1, std::memory_order_relaxed);
    if (c.underrunUnasked == SteadyClock::time_point{}) c.underrunUnasked = SteadyClock::now();
    if (!c.stopping.load(std::memory_order_acquire)) writeOwed(c);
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
// With `requestMillis`, requests that large.
pa_buffer_attr bufferFor(uint32_t rate, int millis, int requestMillis = 0) {
    pa_buffer_attr attr{};
    attr.maxlength = kUnset;
    attr.tlength = static_cast<uint32_t>(uint64_t{rate} * static_cast<uint32_t>(millis) / 1000 * 4);
    attr.prebuf = kUnset;
    attr.minreq =
        requestMillis > 0 ? static_cast<uint32_t>(uint64_t{rate} * static_cast<uint32_t>(requestMillis) / 1000 * 4) : kUnset;
    attr.fragsize = kUnset;
    return attr;
}

void askBuffer(Connection& c, const pa_buffer_attr& attr) {
    if (pa_operation* op = c.api.streamSetBufferAttr(c.stream, &attr, &onBufferSet, &c)) c.api.operationUnref(op);
}

// The deep buffer: the server keeps its sink's own latency as with the plain one (a quarter of
// the plain latency, which the server takes from what is left after two requests), so only the
// stream's requests grow.
int deepMillisFor(int plainMillis) { return std::max(kDeepMillis, plainMillis + kDeepOverPlainMillis); }

pa_buffer_attr deepBufferFor(uint32_t rate, int plainMillis) {
    const int deep = deepMillisFor(plainMillis);
    return bufferFor(rate, deep, deep / 2 - plainMillis / 4);
}

// Back to the plain buffer. Whatever is taken back is written again from the margin past the
// server's read, up to the plain buffer's fill; with nothing taken back, the deep buffer plays
// out and the game's commands follow it.
void endDeep(Connection& c, size_t takenBack, size_t margin, int64_t writeIndex) {
    c.mixer.dropHistory();
    const uint32_t rate = c.mixer.outputRate();
    askBuffer(c, bufferFor(rate, c.latency.millis()));
    c.depth = Depth::plain;
    if (takenBack == 0) {
        writeOwed(c);
        return;
    }
    c.rewritten.fetch_add(1, std::memory_order_relaxed);
    c.framesTakenBack.fetch_add(takenBack, std::memory_order_relaxed);
    const size_t plain = static_cast<size_t>(uint64_t{rate} * static_cast<uint32_t>(c.latency.millis()) / 1000);
    const size_t frames = std::max<size_t>(plain > margin ? plain - margin : 0, kFeedPieceFrames);
    c.writeAt = writeIndex - static_cast<int64_t>(takenBack) * 4;
    const uint64_t plays = c.mixer.playsApplied();
    c.offered = frames * 4;
    feedStream(c, c.mixer);
    c.offered = Connection::kNotOffered;
    c.writeAt = -1;
    if (traceMarksOn() && c.mixer.playsApplied() != plays)
        traceMark("audio-play-written", static_cast<long>(uint64_t{margin} * 1000000 / rate));
    writeOwed(c);
}

void onTiming(pa_stream*, int success, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    if (c.stopping.load(std::memory_order_acquire) || c.depth != Depth::leaving || !c.stream) return;
    const uint32_t rate = c.mixer.outputRate();
    const int64_t answerMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - c.timingAsked).count();
    const pa_timing_info* timing = success ? c.api.streamGetTimingInfo(c.stream) : nullptr;
    // The sink takes what it plays a block at a time, up to its latency ahead: one such take
    // between the server's answer and the rewrite's arrival would play the command's first
    // frames from the old mix, so the rewrite starts a sink latency further on.
    const int64_t sinkMicros = timing && timing->configured_sink_usec > 0
                                   ? static_cast<int64_t>(timing->configured_sink_usec)
                                   : int64_t{c.latency.millis()} * 1000 / 4;
    const int64_t marginMicros = std::min<int64_t>(kRewriteMarginMillis * 1000 + answerMicros + sinkMicros,
                                                   kMostRewriteMarginMillis * 1000);
    const size_t margin = static_cast<size_t>(marginMicros * rate / 1000000);
    size_t takenBack = 0;
    int64_t writeIndex = 0;
    // An underrun since the question leaves the server's read where the answer does not say: a
    // rewrite placed by it could land behind the read, so the buffer plays out instead.
    const bool steady = c.underflows.load(std::memory_order_relaxed) == c.underflowsAsked;
    if (timing && steady && !timing->write_index_corrupt && !timing->read_index_corrupt &&
        timing->write_index > timing->read_index) {
        // The server read on while the answer came: as much as the time since the question, so
        // the rewrite starts past the read, the margin further.
        const int64_t queued = (timing->write_index - timing->read_index) / 4;
        const int64_t passed = answerMicros * static_cast<int64_t>(rate) / 1000000;
        const int64_t back = queued - passed - static_cast<int64_t>(margin);
        if (back > 0) takenBack = c.mixer.takeBack(static_cast<size_t>(back));
        writeIndex = timing->write_index;
    }
    endDeep(c, takenBack, margin, writeIndex);
}

void leaveDeep(Connection& c) {
    if (c.depth != Depth::deep) return;
    c.depth = Depth::leaving;
    c.timingAsked = SteadyClock::now();
    c.underflowsAsked = c.underflows.load(std::memory_order_relaxed);
    if (pa_operation* op = c.api.streamUpdateTimingInfo(c.stream, &onTiming, &c)) {
        c.api.operationUnref(op);
        return;
    }
    endDeep(c, 0, 0, 0);
}

// After each pass while the stream plays: far ahead once only the stream has sounded for a while,
// back once the game acts (a wake from its command) or the stream's end comes in sight.
void followDepth(Connection& c) {
    // A server that never answers where it reads: the deep buffer plays out, commands after it.
    if (c.depth == Depth::leaving && SteadyClock::now() - c.timingAsked > Millis(kAnswerMillis)) endDeep(c, 0, 0, 0);
    if (c.depth == Depth::deep) {
        if (c.mixer.commandsPending() || !c.mixer.historyIntact() || c.mixer.streamEndInSight()) leaveDeep(c);
        return;
    }
    if (c.depth != Depth::plain || !c.rewrites) return;
    const uint32_t rate = c.mixer.outputRate();
    if (c.mixer.quietFrames() < uint64_t{rate} * kQuietMillis / 1000) return;
    // History for the whole deep buffer and the server's answer's time.
    if (!c.mixer.keepHistory(rate * static_cast<uint32_t>(deepMillisFor(c.latency.millis()) + 150) / 1000)) return;
    askBuffer(c, deepBufferFor(rate, c.latency.millis()));
    c.depth = Depth::deep;
    c.deepSpells.fetch_add(1, std::memory_order_relaxed);
    c.mixer.armCommandWake();
    // A command handed over before the wake was asked for did not wake the loop.
    if (c.mixer.commandsPending()) leaveDeep(c);
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    Connection& c = *static_cast<Connection*>(userdata);
    const std::string name = info && info->server_name ? info->server_name : "";
    c.rewrites = name == "pulseaudio";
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
    c.depth = Depth::plain;
    c.writeAt = -1;
    c.mixer.dropHistory();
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
            if (pa_operation* op = c.api.contextGetServerInfo(c.context, &onServerInfo, &c)) c.api.operationUnref(op);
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
    if (state == StreamState::playing && ss == PA_STREAM_READY && c.underrunUnasked != SteadyClock::time_point{} &&
        now - c.underrunUnasked > Millis(kStuckMillis) && !c.api.streamIsSuspended(c.stream)) {
        c.unstuck.fetch_add(1, std::memory_order_relaxed);
        return retryLater(c, now);
    }
    if (state == StreamState::starting && ss == PA_STREAM_READY) {
        c.underrunUnasked = {};
        noteBuffer(c);
        if (c.playedOnce) c.returns.fetch_add(1, std::memory_order_relaxed);
        c.playedOnce = true;
        c.retryUntil = {};
        c.state.store(StreamState::playing, std::memory_order_release);
    }
}

// Without real time: the stream's latency follows its underruns.
void adapt(Connection& c, SteadyClock::time_point now) {
    if (c.depth != Depth::plain) return;
    const int before = c.latency.millis();
    const int64_t at = std::chrono::duration_cast<Millis>(now - c.begun).count();
    const int wanted = c.latency.update(at, c.underflows.load(std::memory_order_relaxed));
    if (wanted == before) return;
    askBuffer(c, bufferFor(c.mixer.outputRate(), wanted));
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
        if (!c.passes.iterate(c.depth == Depth::plain ? kIdleMicros : kDeepIdleMicros)) {
            if (c.state.load() == StreamState::connecting) settle(c, StreamState::failed, "the sound server's loop broke");
            else c.state.store(StreamState::lost);
            break;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        advance(c, now);
        if (c.state.load(std::memory_order_relaxed) == StreamState::playing) {
            if (c.adapts) adapt(c, now);
            followDepth(c);
        } else if (!c.stopping.load(std::memory_order_acquire)) {
            c.mixer.applyCommands();
        }
    }
    // Before the stream goes, the server lets go of every block of ours it holds (a flush, then the
    // sink's latency played past): a server that replaces a departed client's blocks while its own
    // thread frees one of them may abort on its count. The flag outlives the connection, so a flush
    // answered after the wait still lands in it.
    bool flushed = false;
    if (c.stream && c.state.load() == StreamState::playing) {
        c.api.streamSetWriteCallback(c.stream, nullptr, nullptr);
        if (pa_operation* op = c.api.streamFlush(c.stream, [](pa_stream*, int, void* done) { *static_cast<bool*>(done) = true; }, &flushed))
            c.api.operationUnref(op);
        const auto until = SteadyClock::now() + Millis(100);
        while (!flushed && SteadyClock::now() < until && c.passes.iterate(10000)) {}
        const auto settle = SteadyClock::now() + Millis(30);
        while (SteadyClock::now() < settle && c.passes.iterate(5000)) {}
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
        // Wakes the loop at the game's command while the stream is written far ahead.
        mixer.setCommandWake([c] { c->api.mainloopWakeup(c->loop); });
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
            counts.deepSpells = connection_->deepSpells.load(std::memory_order_relaxed);
            counts.rewrites = connection_->rewritten.load(std::memory_order_relaxed);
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
        mixer_->setCommandWake(nullptr);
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
        const uint64_t unstuck = c.unstuck.load(std::memory_order_relaxed);
        if (returns > unstuck)
            std::fprintf(stderr, "audio: the sound server went away and its stream was made again %llu time(s)\n",
                         static_cast<unsigned long long>(returns - unstuck));
        if (unstuck > 0)
            std::fprintf(stderr, "audio: the sound server stopped asking for sound and the stream was made again "
                                 "%llu time(s)\n",
                         static_cast<unsigned long long>(unstuck));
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
        if (!lost && c.deepSpells.load() > 0)
            std::fprintf(stderr, "audio: written far ahead %llu time(s) while only the music sounded; %llu rewrite(s) "
                                 "took back %.1f ms in all; %llu request(s) let pass written later\n",
                         static_cast<unsigned long long>(c.deepSpells.load()),
                         static_cast<unsigned long long>(c.rewritten.load()),
                         1000.0 * static_cast<double>(c.framesTakenBack.load()) / rate,
                         static_cast<unsigned long long>(c.owedWrites.load()));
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
