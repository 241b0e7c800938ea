// The staging worker and the turn it shares with the main thread.
#include "storefront/frontend/update/StagingJob.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

// How long one frame lends the turn at most while the worker keeps asking for it: its steps on the
// turn are short (a look at a folder, an open, a rename), and the frame must stay a frame.
constexpr std::chrono::milliseconds kLendBudget{4};

struct Job {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool running = false;  // started and not yet joined
    bool over = false;     // the work returned
    bool workerAsks = false;
    bool workerHasTurn = false;
    // Stopped and left to wind down: nobody waits for its outcome, and its stopped steps get their
    // turns at the frames until it returns and is joined. The worker may stand in a write's flush
    // or a read of a slow disk for seconds, which no frame may wait for.
    bool abandoned = false;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> bytesDone{0};
    uint64_t expectedBytes = 0;
    StagingOutcome outcome = StagingOutcome::kFailed;
    const void* owner = nullptr;
    StagingCallbacks callbacks;
    std::atomic<bool> visible{false};
    // The library's folder, the current folder of the export that started the work: the worker's
    // steps on the turn name their files relative to it.
    std::string folder;
    // A staging asked for while a stopped one winds down: started once that one is joined.
    struct Next {
        std::function<StagingOutcome()> work;
        uint64_t expectedBytes = 0;
        const void* owner = nullptr;
        StagingCallbacks callbacks;
    };
    std::optional<Next> next;
};

Job& TheJob() {
    static Job job;
    return job;
}

std::function<void()>& BlockHook() {
    static std::function<void()> hook;
    return hook;
}

thread_local bool t_onWorker = false;
thread_local bool t_hasTurn = false;

void TakeTurn() {
    Job& job = TheJob();
    std::unique_lock<std::mutex> lock(job.mutex);
    job.workerAsks = true;
    job.changed.notify_all();
    job.changed.wait(lock, [&] { return job.workerHasTurn; });
    job.workerAsks = false;
    t_hasTurn = true;
}

void GiveTurnBack() {
    Job& job = TheJob();
    std::lock_guard<std::mutex> lock(job.mutex);
    t_hasTurn = false;
    job.workerHasTurn = false;
    job.changed.notify_all();
}

std::string CurrentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The worker's steps on the turn run in the library's folder, whichever export lends it.
class InLibraryFolder {
public:
    explicit InLibraryFolder(const std::string& folder) {
        const std::string current = CurrentFolder();
        if (!folder.empty() && !current.empty() && current != folder && ::chdir(folder.c_str()) == 0)
            m_Back = current;
    }
    ~InLibraryFolder() {
        if (!m_Back.empty() && ::chdir(m_Back.c_str()) != 0) m_Back.clear();
    }

private:
    std::string m_Back;
};

// Lends the turn until the worker stops asking for it right away, the work is over or the budget
// is spent; with `untilOver`, until the work is over.
void Lend(bool untilOver) {
    Job& job = TheJob();
    InLibraryFolder inFolder(job.folder);
    const auto deadline = std::chrono::steady_clock::now() + kLendBudget;
    std::unique_lock<std::mutex> lock(job.mutex);
    for (;;) {
        if (untilOver) job.changed.wait(lock, [&] { return job.over || job.workerAsks; });
        if (job.over || !job.workerAsks) return;
        job.workerHasTurn = true;
        job.changed.notify_all();
        job.changed.wait(lock, [&] { return !job.workerHasTurn || job.over; });
        if (!untilOver && std::chrono::steady_clock::now() >= deadline) return;
    }
}

void Join() {
    Job& job = TheJob();
    if (job.thread.joinable()) job.thread.join();
    job.running = false;
    job.owner = nullptr;
}

}  // namespace

namespace {

void Launch(std::function<StagingOutcome()> work, uint64_t expectedBytes, const void* owner,
            StagingCallbacks callbacks) {
    Job& job = TheJob();
    job.running = true;
    job.abandoned = false;
    job.over = false;
    job.workerAsks = false;
    job.workerHasTurn = false;
    job.stop = false;
    job.bytesDone = 0;
    job.expectedBytes = expectedBytes;
    job.outcome = StagingOutcome::kFailed;
    job.owner = owner;
    job.callbacks = std::move(callbacks);
    job.visible = false;
    job.folder = CurrentFolder();
    job.thread = std::thread([work = std::move(work)]() {
        t_onWorker = true;
        TakeTurn();
        const StagingOutcome outcome = work();
        Job& j = TheJob();
        std::lock_guard<std::mutex> lock(j.mutex);
        j.outcome = j.stop ? StagingOutcome::kStopped : outcome;
        j.over = true;
        j.workerHasTurn = false;
        j.changed.notify_all();
    });
}

}  // namespace

bool StartStaging(std::function<StagingOutcome()> work, uint64_t expectedBytes, const void* owner,
                  StagingCallbacks callbacks) {
    Job& job = TheJob();
    if (job.running && !job.abandoned) return false;
    if (job.running) {
        // A stopped staging still winds down; this one follows it, and its owner waits meanwhile.
        job.next = Job::Next{std::move(work), expectedBytes, owner, std::move(callbacks)};
        return true;
    }
    Launch(std::move(work), expectedBytes, owner, std::move(callbacks));
    return true;
}

bool IsStagingRunning() { return TheJob().running; }

const void* StagingOwner() {
    const Job& job = TheJob();
    if (!job.running) return nullptr;
    if (job.next) return job.next->owner;
    return job.abandoned ? nullptr : job.owner;
}

void PollStaging() {
    Job& job = TheJob();
    if (!job.running) return;
    Lend(false);
    bool over = false;
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        over = job.over;
    }
    if (!over) {
        if (!job.abandoned && job.callbacks.progress) job.callbacks.progress(StagingPercent());
        return;
    }
    if (job.abandoned) {
        Join();
        if (!job.next) return;
        Job::Next next = std::move(*job.next);
        job.next.reset();
        Launch(std::move(next.work), next.expectedBytes, next.owner, std::move(next.callbacks));
        return;
    }
    const StagingCallbacks callbacks = std::move(job.callbacks);
    job.callbacks = StagingCallbacks{};
    const StagingOutcome outcome = job.outcome;
    Join();
    if (callbacks.progress && outcome == StagingOutcome::kStaged) callbacks.progress(100);
    if (callbacks.over) callbacks.over(outcome);
}

int StagingPercent() {
    const Job& job = TheJob();
    if (job.expectedBytes == 0) return 0;
    const uint64_t percent = job.bytesDone.load() * 100 / job.expectedBytes;
    return static_cast<int>(std::min<uint64_t>(percent, 99));
}

void StopStaging() {
    Job& job = TheJob();
    if (!job.running) return;
    job.next.reset();
    job.stop = true;
    job.abandoned = true;
    job.owner = nullptr;
    job.callbacks = StagingCallbacks{};
}

void StopStagingAndWait() {
    Job& job = TheJob();
    if (!job.running) return;
    StopStaging();
    Lend(true);
    Join();
}

void MarkStagingVisible() { TheJob().visible = true; }

bool StagingIsVisible() { return TheJob().running && !TheJob().abandoned && TheJob().visible; }

bool StagingStopAsked() { return t_onWorker && TheJob().stop; }

bool OnStagingWorker() { return t_onWorker; }

bool StagingHasTurn() { return t_onWorker && t_hasTurn; }

void CountStagingBytes(uint64_t bytes) {
    if (!t_onWorker) return;
    TheJob().bytesDone += bytes;
    if (BlockHook()) BlockHook()();
}

OutsideStagingTurn::OutsideStagingTurn() : m_Released(t_onWorker) {
    if (m_Released) GiveTurnBack();
}

OutsideStagingTurn::~OutsideStagingTurn() {
    if (m_Released) TakeTurn();
}

void SetStagingBlockHookForTesting(std::function<void()> hook) { BlockHook() = std::move(hook); }
