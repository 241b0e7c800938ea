// The staging of an update run on a worker thread, so the menu keeps drawing and answering while a
// large library is read, checked and copied.
//
// The rule: the frame loop never waits on the worker, nor on the disk for it. The library is written
// for one thread (its texts, packs, settings and session state keep plain counts), so the worker
// touches none of it. It takes plain inputs: the places it works in, fixed by the main thread when
// it starts (StagingPlaces: folders as whole paths, the versions in force), the key, and the bytes
// of the files it reads in blocks through descriptors beneath a folder. It hands back plain
// results, its outcome and its bytes done, through a mailbox that the frame polls without waiting.
// What touches the library's objects (the outcome's actions, the progress bar, the session state)
// runs on the main thread in that poll, a few short steps a frame. A stop, a close or a shut-down
// asks the worker to stop and returns at once: the worker is left to end on its own, checking the
// stop between blocks and writing, renaming or reporting nothing once stopped, and what a killed or
// abandoned worker left (a temporary file) is cleared when the next staging starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// kNotStored: the work failed on this computer's side (a staged file that could not be written),
// not over anything fetched.
// kRefused: the bundle arrived but its signature or its form was refused.
enum class StagingOutcome { kStaged, kNothingNew, kFailed, kNotStored, kRefused, kStopped };

// The places and versions a staging works with, fixed on the main thread when it starts, so the
// worker reads nothing of the library's state. Folders are whole paths with '/' and end in '/'.
struct StagingPlaces {
    std::string libraryFolder;  // the current folder of the export that started the staging
    bool installed = false;     // the library runs from an install (its writes go to playerFolder)
    std::string playerFolder;   // the player's library folder in an install, else empty
    std::string moduleFile;     // the library file that runs
    std::string serviceFolder;  // the shared folder of the library and its service pack
    std::string channelFolder;  // the shared folder of the channel pack
    uint32_t currentServiceId = 0;      // the current version records, for a pack that carries none
    uint32_t currentChannelId = 0;
    uint32_t currentApplicationId = 0;
};

// The places of the running library, taken on the main thread (from its settings and session).
StagingPlaces CaptureStagingPlaces();
// On the staging worker: the places it was started with; null on any other thread, where the
// library's own state is read as it stands.
const StagingPlaces* WorkerPlaces();

// What the main thread does about a running staging, from PollStaging.
struct StagingCallbacks {
    std::function<void(int percent)> progress;  // each frame while the work runs
    std::function<void(StagingOutcome)> over;   // once when the work has returned (never after StopStaging)
};

// Starts the work on a worker; false (nothing started) while another staging runs. While a stopped
// one winds down, the work is started after it (true). `owner` names who waits for the outcome (any
// address; compared only). The work sets the bytes it expects with SetStagingExpectedBytes.
bool StartStaging(std::function<StagingOutcome()> work, const void* owner, StagingCallbacks callbacks);
bool IsStagingRunning();
const void* StagingOwner();
// Each frame, on the main thread: looks at the worker's mailbox without waiting and runs the
// callbacks; once the work is over `over` runs with its outcome.
void PollStaging();
// The bytes done of those expected, 0 to 100 (99 at most while the work runs).
int StagingPercent();
// Asks the work to stop and returns at once, whatever the worker stands in (a flush, a read of a
// stalled disk): the frame, a close and a shut-down never wait for it. Its outcome is dropped. A
// staging asked for before the stopped one has ended follows it, unless it is stopped in its turn.
// Nothing when no staging runs.
void StopStaging();

// The same at the library's shut-down: a worker still running keeps the library's code loaded for
// the rest of the process (an unload would take the code from under it).
void StopStagingAtShutDown();
// Keeps the library loaded for the rest of the process: a thread left to end on its own still runs
// its code. Only for a thread that is in fact still running, since a library kept loaded is the
// one a later load of the same path gets back.
void KeepLibraryLoadedForAWorker();

// On the worker: from here on the staging copies what it found newer, and its progress is worth
// showing. Read with StagingIsVisible on the main thread.
void MarkStagingVisible();
bool StagingIsVisible();
// On the worker: the bytes the work expects to read and write, for its progress.
void SetStagingExpectedBytes(uint64_t bytes);

// On the worker. True once a stop was asked: every later read or write fails.
bool StagingStopAsked();
// True on a staging worker.
bool OnStagingWorker();
// Counts bytes read or written by the staging; called between blocks.
void CountStagingBytes(uint64_t bytes);

// Tests: called on the worker at every counted block, so a test can hold the worker at a block (a
// stalled disk) while it counts the frames. Null takes it away.
void SetStagingBlockHookForTesting(std::function<void()> hook);
