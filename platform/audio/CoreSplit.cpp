// The output thread's core apart: the kernel charges a process's threads on one core as one
// scheduling entity, so a woken output thread sharing a core with the busy drawing thread waits
// behind that thread's debt; alone on its core it carries only its own.
#include "platform/audio/CoreSplit.h"

namespace platform {
namespace {

// The cores the process was started on, read before any thread here narrows its own: every
// binding splits the same set whichever thread asks first.
const cpu_set_t& processCores() {
    static const cpu_set_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_ZERO(&set);
        return set;
    }();
    return cores;
}

}  // namespace

int outputCoreOf(const cpu_set_t& allowed) {
    if (CPU_COUNT(&allowed) < 2) return -1;
    for (int core = CPU_SETSIZE - 1; core >= 0; --core)
        if (CPU_ISSET(core, &allowed)) return core;
    return -1;
}

cpu_set_t coresBesideOutput(const cpu_set_t& allowed) {
    cpu_set_t rest = allowed;
    const int output = outputCoreOf(allowed);
    if (output >= 0) CPU_CLR(output, &rest);
    return rest;
}

bool bindToOutputCore() {
    const int output = outputCoreOf(processCores());
    if (output < 0) return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(output, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

bool bindBesideOutputCore() {
    if (outputCoreOf(processCores()) < 0) return false;
    const cpu_set_t rest = coresBesideOutput(processCores());
    return sched_setaffinity(0, sizeof rest, &rest) == 0;
}

}  // namespace platform
