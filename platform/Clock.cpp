// The real clock: steady nanoseconds for the counter, nanosleep for sleeping.
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// The counter is steady_clock in nanoseconds, which is why frequency is 10^9. Calendar time comes
// from time().
class SteadyClock : public ClockSource {
public:
    int64_t counter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t frequency() override { return 1000000000; }
    void sleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    int64_t calendarSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
};

SteadyClock g_steady;
// The source in use; it is never owned, and setClockSource swaps it.
ClockSource* g_source = &g_steady;

}  // namespace

void setClockSource(ClockSource* source) { g_source = source ? source : &g_steady; }
ClockSource& clock() { return *g_source; }
bool clockIsReal() { return g_source == &g_steady; }

}  // namespace platform

// Fails only for a null output pointer.
bool QueryPerformanceCounter(int64_t* value) {
    if (!value) return false;
    *value = platform::clock().counter();
    return true;
}

bool QueryPerformanceFrequency(int64_t* value) {
    if (!value) return false;
    *value = platform::clock().frequency();
    return true;
}

void Sleep(uint32_t ms) { platform::clock().sleepMs(ms); }

// E.g. 2,500,000,000 ticks at 10^9 a second: 2 * 1000 + 500,000,000 * 1000 / 10^9 = 2500 ms. The
// cast wraps past 32 bits.
uint32_t GetTickCount() {
    auto& c = platform::clock();
    const int64_t ticks = c.counter();
    const int64_t freq = c.frequency();
    if (freq <= 0) return 0;
    // Whole seconds first, so neither a slow counter nor a long uptime breaks the arithmetic.
    return static_cast<uint32_t>((ticks / freq) * 1000 + (ticks % freq) * 1000 / freq);
}
