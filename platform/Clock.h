// Performance counter, sleep and calendar time behind one replaceable source, so tests can
// drive time by hand.
#pragma once

#include <cstdint>

namespace platform {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int64_t counter() = 0;    // ticks
    virtual int64_t frequency() = 0;  // ticks per second
    virtual void sleepMs(uint32_t ms) = 0;
    virtual int64_t calendarSeconds() = 0;  // seconds since 1970
};

// Null restores the real clock. The caller keeps ownership of the source.
void setClockSource(ClockSource* source);
ClockSource& clock();
// True while the real clock is the source: only then may a wait take real time outside it.
bool clockIsReal();

// A clock that moves only when told to; sleeping advances it by the time slept.
class ManualClock : public ClockSource {
public:
    int64_t counter() override { return ticks; }
    int64_t frequency() override { return freq; }
    void sleepMs(uint32_t ms) override {
        slept += ms;
        ticks += freq * ms / 1000;
    }
    int64_t calendarSeconds() override { return calendar; }
    void advanceSeconds(double s) { ticks += static_cast<int64_t>(s * static_cast<double>(freq)); }

    int64_t ticks = 0;
    int64_t freq = 1000000;
    int64_t calendar = 1000000000;
    uint64_t slept = 0;
};

}  // namespace platform

bool QueryPerformanceCounter(int64_t* value);
bool QueryPerformanceFrequency(int64_t* value);
void Sleep(uint32_t ms);
uint32_t GetTickCount();
