// Timestamped marks on stderr by which a driver script follows a click through the game to the frame it shows.
#pragma once

namespace platform {

// True when PELMO_TRACE_MARKS is set to a value other than empty or "0" (read once).
bool traceMarksOn();

// Writes "pelmo-mark <wall clock seconds, to the microsecond> <what> <value>" to stderr when the
// marks are on. The wall clock lets a script set the time of its own input beside the game's
// marks; without the variable a mark costs a load and a branch.
void traceMark(const char* what, long value = 0);

}  // namespace platform
