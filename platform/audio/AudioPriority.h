// Raising the mixing thread above ordinary programs, as far as the system lets this process.
#pragma once

#include <string>

namespace platform {

// A further way to raise the calling thread (a desktop's real-time service); true when it did,
// with what it got in `how`.
using ThreadRaise = bool (*)(std::string& how);

// Raises the calling thread: real-time round-robin scheduling where the process may have it,
// else `viaService` when given, else a lower nice value within the process's limit. Answers what
// the thread got, for the one line the caller logs ("normal priority" when nothing worked).
std::string raiseAudioThread(ThreadRaise viaService);

}  // namespace platform
