// The stop-signal handlers: async-signal-safe, they note the request and count it, nothing else.
#include "platform/process/StopSignals.h"

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t g_requested = 0;
// Only the handler writes it; signals of the set are blocked while it runs.
volatile std::sig_atomic_t g_count = 0;
bool g_installed = false;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3] {};

void onStopSignal(int) {
    g_requested = 1;
    g_count = g_count + 1;
}

}  // namespace

void catchStopSignals() {
    if (g_installed) return;
    g_requested = 0;
    g_count = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int signal : kSignals) sigaddset(&sa.sa_mask, signal);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
}

void releaseStopSignals() {
    if (!g_installed) return;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool stopRequested() { return g_requested != 0; }

unsigned stopSignalCount() { return static_cast<unsigned>(g_count); }

bool stopSignalled() { return g_count != 0; }

bool takeStopRequest() {
    if (!g_requested) return false;
    g_requested = 0;
    return true;
}

}  // namespace platform
