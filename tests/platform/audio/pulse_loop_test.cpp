// The sound server's loop as the output's thread runs it: libpulse's deferred calls run on that
// thread before each wait, enabled, disabled and freed from inside their own calls as the library
// does, and told once that they go; sockets and timers still reach libpulse's own loop.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pulse/PulseApi.h"
#include "platform/pulse/PulseLoop.h"

namespace {

using platform::PulseApi;
using platform::PulseLoop;

// A loop over libpulse's own, freed after it as the output does.
struct Loop {
    explicit Loop(const PulseApi& a) : api(a), raw(a.mainloopNew()), loop(a, raw) {}
    ~Loop() {
        loop.letGo();
        api.mainloopFree(raw);
    }
    const PulseApi& api;
    pa_mainloop* raw;
    PulseLoop loop;
};

const PulseApi* pulse() {
    std::string why;
    return platform::boundPulseApi(&why);
}

// What a deferred call did, pass by pass.
struct Calls {
    std::vector<int> seen;
    int pass = 0;
    int stopAt = -1;     // disables itself at this pass
    int freeAt = -1;     // frees itself at this pass
    int destroyed = 0;
};

void onDeferred(pa_mainloop_api* a, pa_defer_event* e, void* userdata) {
    auto& c = *static_cast<Calls*>(userdata);
    c.seen.push_back(c.pass);
    if (c.pass == c.stopAt) a->defer_enable(e, 0);
    if (c.pass == c.freeAt) a->defer_free(e);
}

void onGone(pa_mainloop_api*, pa_defer_event*, void* userdata) { ++static_cast<Calls*>(userdata)->destroyed; }

TEST(PulseLoop, ADeferredCallRunsAtEachPassWhileEnabledAndIsToldOnceThatItGoes) {
    const PulseApi* api = pulse();
    if (!api) GTEST_SKIP() << "no libpulse";
    Loop l(*api);
    pa_mainloop_api* a = l.loop.api();

    Calls stopping, freeing, held;
    stopping.stopAt = 1;
    freeing.freeAt = 2;
    pa_defer_event* stopper = a->defer_new(a, &onDeferred, &stopping);
    pa_defer_event* freer = a->defer_new(a, &onDeferred, &freeing);
    a->defer_set_destroy(freer, &onGone);
    pa_defer_event* keeper = a->defer_new(a, &onDeferred, &held);
    a->defer_set_destroy(keeper, &onGone);
    a->defer_enable(keeper, 0);
    for (int pass = 0; pass < 4; ++pass) {
        stopping.pass = freeing.pass = held.pass = pass;
        if (pass == 3) a->defer_enable(stopper, 1);
        ASSERT_TRUE(l.loop.iterate(0));
    }
    // Made enabled, as libpulse's own loop makes them; runs until it disables itself, and again
    // once enabled again.
    EXPECT_EQ(stopping.seen, (std::vector<int>{0, 1, 3}));
    // Freed inside its own call: told then, and never run again.
    EXPECT_EQ(freeing.seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(freeing.destroyed, 1);
    EXPECT_TRUE(held.seen.empty());
    EXPECT_EQ(l.loop.deferredCalls(), 2u);
    // A call still held when the loop goes is told so, once.
    l.loop.letGo();
    EXPECT_EQ(held.destroyed, 1);
    EXPECT_EQ(freeing.destroyed, 1);
    EXPECT_EQ(l.loop.deferredCalls(), 0u);
}

// A call made inside another's waits for the next pass; the list is not disturbed meanwhile.
struct Maker {
    pa_defer_event* made = nullptr;
    Calls inner;
};

void onMaking(pa_mainloop_api* a, pa_defer_event* e, void* userdata) {
    auto& m = *static_cast<Maker*>(userdata);
    m.made = a->defer_new(a, &onDeferred, &m.inner);
    a->defer_free(e);
}

TEST(PulseLoop, ACallMadeDuringAPassRunsFromTheNext) {
    const PulseApi* api = pulse();
    if (!api) GTEST_SKIP() << "no libpulse";
    Loop l(*api);
    pa_mainloop_api* a = l.loop.api();
    Maker maker;
    a->defer_new(a, &onMaking, &maker);
    maker.inner.pass = 0;
    ASSERT_TRUE(l.loop.iterate(0));
    ASSERT_NE(maker.made, nullptr);
    EXPECT_TRUE(maker.inner.seen.empty());
    maker.inner.pass = 1;
    ASSERT_TRUE(l.loop.iterate(0));
    EXPECT_EQ(maker.inner.seen, (std::vector<int>{1}));
    EXPECT_EQ(l.loop.deferredCalls(), 1u);
}

// Sockets and timers made through the loop's interface are libpulse's own loop's, and their calls
// are given an interface whose own functions work on them.
struct Events {
    int fd = -1;
    int reads = 0;
    int timers = 0;
};

void onReadable(pa_mainloop_api* a, pa_io_event* e, int fd, pa_io_event_flags_t, void* userdata) {
    auto& ev = *static_cast<Events*>(userdata);
    char byte = 0;
    if (read(fd, &byte, 1) == 1) ++ev.reads;
    a->io_enable(e, PA_IO_EVENT_NULL);
}

void onTimer(pa_mainloop_api* a, pa_time_event* e, const struct timeval*, void* userdata) {
    ++static_cast<Events*>(userdata)->timers;
    a->time_free(e);
}

TEST(PulseLoop, SocketsAndTimersAreTheLoopsOwn) {
    const PulseApi* api = pulse();
    if (!api) GTEST_SKIP() << "no libpulse";
    Loop l(*api);
    pa_mainloop_api* a = l.loop.api();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Events ev;
    pa_io_event* io = a->io_new(a, fds[0], PA_IO_EVENT_INPUT, &onReadable, &ev);
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    struct timeval now {};
    gettimeofday(&now, nullptr);
    ASSERT_NE(a->time_new(a, &now, &onTimer, &ev), nullptr);
    // Both are due: a pass or two, each waiting at most the bound, finds them.
    for (int pass = 0; pass < 200 && (ev.reads == 0 || ev.timers == 0); ++pass) ASSERT_TRUE(l.loop.iterate(50000));
    EXPECT_EQ(ev.reads, 1);
    EXPECT_EQ(ev.timers, 1);
    a->io_free(io);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
