// The trace marks: one line per mark, written whole so that marks never interleave with other output.
#include "platform/process/TraceMarks.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

// -1: not read yet; 0: off; 1: on.
std::atomic<int> g_on{-1};

}  // namespace

bool traceMarksOn() {
    int on = g_on.load(std::memory_order_relaxed);
    if (on < 0) {
        const char* text = std::getenv("PELMO_TRACE_MARKS");
        // "0" turns them off as it turns off any switch a player sets.
        on = text && *text && !(text[0] == '0' && text[1] == '\0') ? 1 : 0;
        g_on.store(on, std::memory_order_relaxed);
    }
    return on == 1;
}

void traceMark(const char* what, long value) {
    if (!traceMarksOn()) return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char line[160];
    const int n = std::snprintf(line, sizeof line, "pelmo-mark %lld.%06ld %s %ld\n", static_cast<long long>(now.tv_sec),
                                now.tv_nsec / 1000, what, value);
    if (n > 0) (void)!::write(2, line, static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
}

}  // namespace platform
