// Marks by which a launcher times the game's start-up, and a watcher the start of its stop, from
// outside: one byte down a pipe each names.
#pragma once

namespace platform {

// Writes `mark` to the file descriptor named in PELMO_STARTUP_MARKS_FD, when that is set and is a
// pipe or FIFO (any other descriptor is left alone): 'M' as the entry starts (the loader is done),
// a letter of its own as each start-up phase ends, 'F' once the first frame is presented. A reader
// that has gone costs nothing (no SIGPIPE). After 'F' the descriptor is closed and later marks
// cost a load and a branch.
void startupMark(char mark);

// Writes 'S' to the file descriptor named in PELMO_STOP_MARK_FD, when that is set and is a pipe:
// the run has ended and shutting down begins. What the game did after a stop signal up to here is
// what the signal cost; the shutdown after it is the same whatever ended the run.
void stopMark();

// Writes 'X' down the same pipe and closes it: the shutdown is over, and all that is left is the
// runtime's own exit (a sanitizer's checks among it). A watcher bounds the whole stop by it.
void endMark();

}  // namespace platform
