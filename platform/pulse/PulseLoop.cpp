// libpulse's main loop with its deferred calls run by the loop's thread before each wait.
#include "platform/pulse/PulseLoop.h"

#include <algorithm>

#include "platform/pulse/PulseApi.h"

namespace platform {

// A deferred call: libpulse's handle for it is a pointer to this, never looked into by the library.
struct PulseLoop::Deferred {
    PulseLoop* owner = nullptr;
    pa_defer_event_cb_t call = nullptr;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    void* userdata = nullptr;
    bool enabled = true;
    bool dead = false;
};

PulseLoop::Deferred* PulseLoop::deferredOf(pa_defer_event* e) { return reinterpret_cast<Deferred*>(e); }
pa_defer_event* PulseLoop::handleOf(Deferred* d) { return reinterpret_cast<pa_defer_event*>(d); }

PulseLoop::PulseLoop(const PulseApi& api, pa_mainloop* loop)
    : pulse_(api), loop_(loop), own_(api.mainloopGetApi(loop)), api_(*own_) {
    // Sockets and timers are the loop's own: their handles are its, so enabling or freeing one goes
    // straight to it; only the calls that take the interface are passed on with the loop's own.
    api_.userdata = this;
    api_.io_new = &ioNew;
    api_.time_new = &timeNew;
    api_.defer_new = &deferNew;
    api_.defer_enable = &deferEnable;
    api_.defer_free = &deferFree;
    api_.defer_set_destroy = &deferSetDestroy;
    api_.quit = &quit;
}

PulseLoop::~PulseLoop() { letGo(); }

void PulseLoop::letGo() {
    std::vector<std::unique_ptr<Deferred>> held;
    held.swap(deferred_);
    for (auto& d : held)
        if (!d->dead && d->destroy) d->destroy(&api_, handleOf(d.get()), d->userdata);
}

pa_io_event* PulseLoop::ioNew(pa_mainloop_api* a, int fd, pa_io_event_flags_t events, pa_io_event_cb_t cb,
                              void* userdata) {
    pa_mainloop_api* own = static_cast<PulseLoop*>(a->userdata)->own_;
    return own->io_new(own, fd, events, cb, userdata);
}

pa_time_event* PulseLoop::timeNew(pa_mainloop_api* a, const struct timeval* tv, pa_time_event_cb_t cb,
                                  void* userdata) {
    pa_mainloop_api* own = static_cast<PulseLoop*>(a->userdata)->own_;
    return own->time_new(own, tv, cb, userdata);
}

void PulseLoop::quit(pa_mainloop_api* a, int retval) {
    pa_mainloop_api* own = static_cast<PulseLoop*>(a->userdata)->own_;
    own->quit(own, retval);
}

pa_defer_event* PulseLoop::deferNew(pa_mainloop_api* a, pa_defer_event_cb_t cb, void* userdata) {
    auto* self = static_cast<PulseLoop*>(a->userdata);
    auto d = std::make_unique<Deferred>();
    d->owner = self;
    d->call = cb;
    d->userdata = userdata;
    self->deferred_.push_back(std::move(d));
    return handleOf(self->deferred_.back().get());
}

void PulseLoop::deferEnable(pa_defer_event* e, int enable) { deferredOf(e)->enabled = enable != 0; }

void PulseLoop::deferFree(pa_defer_event* e) {
    Deferred* d = deferredOf(e);
    d->dead = true;
    d->enabled = false;
    d->owner->freed_ = true;
    // Told at once, as pa_mainloop does; the record goes at the next sweep.
    if (pa_defer_event_destroy_cb_t destroy = d->destroy) {
        d->destroy = nullptr;
        destroy(&d->owner->api_, e, d->userdata);
    }
}

void PulseLoop::deferSetDestroy(pa_defer_event* e, pa_defer_event_destroy_cb_t cb) { deferredOf(e)->destroy = cb; }

void PulseLoop::runDeferred() {
    // Calls made during the pass are appended and wait for the next; none is removed meanwhile.
    const size_t count = deferred_.size();
    for (size_t i = 0; i < count; ++i) {
        Deferred* d = deferred_[i].get();
        if (d->enabled && !d->dead) d->call(&api_, handleOf(d), d->userdata);
    }
    if (freed_) {
        freed_ = false;
        deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(), [](const auto& d) { return d->dead; }),
                        deferred_.end());
    }
}

bool PulseLoop::iterate(int micros) {
    runDeferred();
    const bool pending =
        std::any_of(deferred_.begin(), deferred_.end(), [](const auto& d) { return d->enabled && !d->dead; });
    return pulse_.mainloopPrepare(loop_, pending ? 0 : micros) >= 0 && pulse_.mainloopPoll(loop_) >= 0 &&
           pulse_.mainloopDispatch(loop_) >= 0;
}

size_t PulseLoop::deferredCalls() const {
    return static_cast<size_t>(std::count_if(deferred_.begin(), deferred_.end(), [](const auto& d) { return !d->dead; }));
}

}  // namespace platform
