// libpulse's main loop with its deferred calls kept by the loop's own thread. The library defers
// its stream's sending at every write, and pa_mainloop wakes itself through its pipe for each one
// (a write and a read of the pipe at every server request, from a thread that is awake anyway);
// here the deferred calls enabled run before the loop's next wait, which then does not sleep.
// Sockets and timers stay pa_mainloop's.
#pragma once

#include <pulse/mainloop-api.h>
#include <pulse/mainloop.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

struct PulseApi;

class PulseLoop {
public:
    // Over `loop`, which the caller frees after this.
    PulseLoop(const PulseApi& api, pa_mainloop* loop);
    ~PulseLoop();
    PulseLoop(const PulseLoop&) = delete;
    PulseLoop& operator=(const PulseLoop&) = delete;

    // What a context is made with.
    pa_mainloop_api* api() { return &api_; }
    // One pass: the deferred calls enabled, then the loop's wait for up to `micros` (not at all
    // while a call is still enabled) and what it found. False when the loop broke.
    bool iterate(int micros);
    // Tells each deferred call still held that it goes, as pa_mainloop_free does with what its
    // users left, and forgets them; before the loop under it is freed. The destructor does it too.
    void letGo();
    // Deferred calls made and not yet freed, for the tests.
    size_t deferredCalls() const;

private:
    struct Deferred;
    static Deferred* deferredOf(pa_defer_event* e);
    static pa_defer_event* handleOf(Deferred* d);
    static pa_io_event* ioNew(pa_mainloop_api* a, int fd, pa_io_event_flags_t events, pa_io_event_cb_t cb,
                              void* userdata);
    static pa_time_event* timeNew(pa_mainloop_api* a, const struct timeval* tv, pa_time_event_cb_t cb,
                                  void* userdata);
    static pa_defer_event* deferNew(pa_mainloop_api* a, pa_defer_event_cb_t cb, void* userdata);
    static void deferEnable(pa_defer_event* e, int enable);
    static void deferFree(pa_defer_event* e);
    static void deferSetDestroy(pa_defer_event* e, pa_defer_event_destroy_cb_t cb);
    static void quit(pa_mainloop_api* a, int retval);
    void runDeferred();

    const PulseApi& pulse_;
    pa_mainloop* const loop_;
    pa_mainloop_api* const own_;
    pa_mainloop_api api_;
    std::vector<std::unique_ptr<Deferred>> deferred_;
    // Deferred calls freed since the last sweep: removed only between passes over the list.
    bool freed_ = false;
};

}  // namespace platform
