// A file's sync waited for only so long: a thread waiting for the disk cannot be ended or told to
// stop, so a wait that must end in time hands the sync to a thread of its own and stops watching it.
#pragma once

namespace platform {

enum class SyncOutcome { Synced, Failed, StillGoing };

// Syncs the open file `fd` (left open, still the caller's), waiting at most `millis`. StillGoing:
// the sync goes on by itself on a descriptor of its own and nothing of the caller's is touched
// when it ends; the data is in the system's cache and reaches the disk with it or with the
// system's own write-back.
SyncOutcome syncWithin(int fd, int millis);

}  // namespace platform
