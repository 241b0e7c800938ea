// Keeps the sound server's output thread on a core of its own, apart from the game's drawing and
// the song's rendering, where the process may run on more than one.
#pragma once

#include <sched.h>

namespace platform {

// The output thread's core out of `allowed`: the highest allowed; -1 with fewer than two allowed,
// where the threads stay together.
int outputCoreOf(const cpu_set_t& allowed);

// `allowed` without the output thread's core (all of `allowed` where there is none).
cpu_set_t coresBesideOutput(const cpu_set_t& allowed);

// Binds the calling thread to the output thread's core, out of the cores the process was allowed
// when it first asked; false where there is none to take or the kernel refused.
bool bindToOutputCore();

// Binds the calling thread to the process's cores but the output thread's; false where there is
// no such core or the kernel refused.
bool bindBesideOutputCore();

}  // namespace platform
