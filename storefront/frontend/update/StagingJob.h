// The staging of an update run on a worker thread, so the menu keeps drawing and answering while a
// large library is read, checked and copied.
//
// The library is written for one thread (its texts, packs and file table keep plain counts), so the
// worker runs the staging's steps on the main thread's turn: the main thread lends it the turn at
// one point of each frame, inside an export call, and waits until the worker hands it back. The
// worker hands it back for the work that touches nothing of the library (reading and writing the
// bytes of a file through its descriptor, checking a signature, building a pack in memory), marked
// by an OutsideStagingTurn scope, and that work runs beside the frames. Such work checks the
// stop request between blocks, so a stop is answered within a block.
#pragma once

#include <cstdint>
#include <functional>

// kNotStored: the work failed on this computer's side (a staged file that could not be written),
// not over anything fetched.
// kRefused: the bundle arrived but its signature or its form was refused.
enum class StagingOutcome { kStaged, kNothingNew, kFailed, kNotStored, kRefused, kStopped };

// What the main thread does about a running staging, from PollStaging.
struct StagingCallbacks {
    std::function<void(int percent)> progress;  // each frame while the work runs
    std::function<void(StagingOutcome)> over;   // once when the work has returned (never after StopStaging)
};

// Starts the work on a worker; false (nothing started) while another staging runs. While a stopped
// one winds down, the work is started after it (true). `expectedBytes`
// is the bytes the work is expected to read and write, for its progress. `owner` names who waits
// for the outcome (any address; compared only).
bool StartStaging(std::function<StagingOutcome()> work, uint64_t expectedBytes, const void* owner,
                  StagingCallbacks callbacks);
bool IsStagingRunning();
const void* StagingOwner();
// Each frame, on the main thread inside an export call: lends the worker its turn for a moment and
// runs the callbacks; once the work is over the worker is joined and `over` runs.
void PollStaging();
// The bytes done of those expected, 0 to 100 (99 at most while the work runs).
int StagingPercent();
// Asks the work to stop and returns at once: the worker may stand in a flush or a read of a slow
// disk, which the frame must not wait for. The stopped work winds down at the next frames'
// turns (its stopped steps fail and its own failure path clears its folders) and is joined by
// PollStaging; its outcome is dropped. A staging started meanwhile follows it. Nothing when no
// staging runs.
void StopStaging();
// The same, waiting until the work has wound down: for the library's shut-down and a fresh start,
// after which the worker's steps would meet what they read released.
void StopStagingAndWait();

// On the worker: from here on the staging copies what it found newer, and its progress is worth
// showing. Read with StagingIsVisible on the main thread.
void MarkStagingVisible();
bool StagingIsVisible();

// On the worker. True once a stop was asked: every later read or write fails.
bool StagingStopAsked();
// True on the staging worker (the steps that may hand back the turn check it).
bool OnStagingWorker();
// True on the worker while it has the main thread's turn (the main thread then waits for it).
bool StagingHasTurn();
// Counts bytes read or written by the staging; called between blocks, outside the turn.
void CountStagingBytes(uint64_t bytes);

// Hands the turn back to the main thread for the scope (nothing when not on the worker). Inside,
// nothing of the library may be used, and relative paths mean nothing (the main thread may be in
// another folder).
class OutsideStagingTurn {
public:
    OutsideStagingTurn();
    ~OutsideStagingTurn();
    OutsideStagingTurn(const OutsideStagingTurn&) = delete;
    OutsideStagingTurn& operator=(const OutsideStagingTurn&) = delete;

private:
    bool m_Released;
};

// Tests: called on the worker at every counted block, outside the turn, so a test can hold the
// worker at a block until its frames have been counted. Null takes it away.
void SetStagingBlockHookForTesting(std::function<void()> hook);
