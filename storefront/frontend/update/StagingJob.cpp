// The staging worker, its mailbox and the frame's poll of it.
#include "storefront/frontend/update/StagingJob.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

// What one worker shares with the main thread, held by both: whichever lets go last frees it, so a
// worker left to end on its own never writes into freed memory. Atomics only: neither side waits.
struct Worker {
    std::atomic<bool> stop{false};
    std::atomic<bool> visible{false};
    std::atomic<uint64_t> bytesDone{0};
    std::atomic<uint64_t> expectedBytes{0};
    // The mailbox: the outcome, set once by the worker as its last act; -1 while it runs.
    std::atomic<int> outcome{-1};
    StagingPlaces places;  // written before the thread starts, only read after
};

// Main thread only.
struct Job {
    std::shared_ptr<Worker> worker;  // the running or winding-down worker, null when none
    bool abandoned = false;          // stopped: nobody waits for its outcome
    const void* owner = nullptr;
    StagingCallbacks callbacks;
    // A staging asked for while a stopped one winds down: started once that one has ended.
    struct Next {
        std::function<StagingOutcome()> work;
        const void* owner = nullptr;
        StagingCallbacks callbacks;
    };
    std::optional<Next> next;
};

// Touched by the main thread alone (a worker keeps its own share of its Worker), so it may go with
// the library when it unloads: a fresh load starts with no job, and nothing is left behind.
Job& TheJob() {
    static Job job;
    return job;
}

// Made only by a test that sets it, and never destroyed: a worker still running when the process
// ends calls it between blocks.
std::atomic<std::function<void()>*> g_blockHook{nullptr};

thread_local Worker* t_worker = nullptr;

}  // namespace

void KeepLibraryLoadedForAWorker() {
    static bool kept = false;
    if (kept) return;
    kept = true;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&KeepLibraryLoadedForAWorker), &info) == 0 || !info.dli_fname) return;
    (void)::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

namespace {

void Launch(std::function<StagingOutcome()> work, const void* owner, StagingCallbacks callbacks) {
    Job& job = TheJob();
    auto worker = std::make_shared<Worker>();
    worker->places = CaptureStagingPlaces();
    job.worker = worker;
    job.abandoned = false;
    job.owner = owner;
    job.callbacks = std::move(callbacks);
    // Never joined: the frame looks at the mailbox, and a stopped worker ends on its own.
    std::thread([worker, work = std::move(work)]() {
        t_worker = worker.get();
        const StagingOutcome outcome = work();
        worker->outcome.store(static_cast<int>(worker->stop ? StagingOutcome::kStopped : outcome),
                              std::memory_order_release);
        t_worker = nullptr;
    }).detach();
}

bool WorkerOver(const Worker& worker) { return worker.outcome.load(std::memory_order_acquire) >= 0; }

}  // namespace

const StagingPlaces* WorkerPlaces() { return t_worker ? &t_worker->places : nullptr; }

bool StartStaging(std::function<StagingOutcome()> work, const void* owner, StagingCallbacks callbacks) {
    Job& job = TheJob();
    if (job.worker && !job.abandoned) return false;
    if (job.worker) {
        // A stopped staging still winds down in the same folders; this one follows it.
        job.next = Job::Next{std::move(work), owner, std::move(callbacks)};
        return true;
    }
    Launch(std::move(work), owner, std::move(callbacks));
    return true;
}

bool IsStagingRunning() { return TheJob().worker != nullptr; }

const void* StagingOwner() {
    const Job& job = TheJob();
    if (!job.worker) return nullptr;
    if (job.next) return job.next->owner;
    return job.abandoned ? nullptr : job.owner;
}

void PollStaging() {
    Job& job = TheJob();
    if (!job.worker) return;
    if (!WorkerOver(*job.worker)) {
        if (!job.abandoned && job.callbacks.progress) job.callbacks.progress(StagingPercent());
        return;
    }
    const auto outcome = static_cast<StagingOutcome>(job.worker->outcome.load(std::memory_order_acquire));
    job.worker.reset();
    if (job.abandoned) {
        job.abandoned = false;
        job.owner = nullptr;
        if (!job.next) return;
        Job::Next next = std::move(*job.next);
        job.next.reset();
        Launch(std::move(next.work), next.owner, std::move(next.callbacks));
        return;
    }
    const StagingCallbacks callbacks = std::move(job.callbacks);
    job.callbacks = StagingCallbacks{};
    job.owner = nullptr;
    if (callbacks.progress && outcome == StagingOutcome::kStaged) callbacks.progress(100);
    if (callbacks.over) callbacks.over(outcome);
}

int StagingPercent() {
    const Job& job = TheJob();
    if (!job.worker) return 0;
    const uint64_t expected = job.worker->expectedBytes.load();
    if (expected == 0) return 0;
    const uint64_t percent = job.worker->bytesDone.load() * 100 / expected;
    return static_cast<int>(std::min<uint64_t>(percent, 99));
}

void StopStaging() {
    Job& job = TheJob();
    if (!job.worker) return;
    // A staging the player walked away from before it could start never starts.
    job.next.reset();
    job.worker->stop = true;
    job.abandoned = true;
    job.owner = nullptr;
    job.callbacks = StagingCallbacks{};
}

void StopStagingAtShutDown() {
    Job& job = TheJob();
    if (!job.worker) return;
    StopStaging();
    if (!WorkerOver(*job.worker)) KeepLibraryLoadedForAWorker();
}

void MarkStagingVisible() {
    if (t_worker) t_worker->visible = true;
}

bool StagingIsVisible() {
    const Job& job = TheJob();
    return job.worker && !job.abandoned && job.worker->visible;
}

void SetStagingExpectedBytes(uint64_t bytes) {
    if (t_worker) t_worker->expectedBytes = bytes;
}

bool StagingStopAsked() { return t_worker && t_worker->stop; }

bool OnStagingWorker() { return t_worker != nullptr; }

void CountStagingBytes(uint64_t bytes) {
    if (!t_worker) return;
    t_worker->bytesDone += bytes;
    if (auto* hook = g_blockHook.load(std::memory_order_acquire); hook && *hook) (*hook)();
}

void SetStagingBlockHookForTesting(std::function<void()> hook) {
    if (!g_blockHook.load()) g_blockHook.store(new std::function<void()>, std::memory_order_release);
    *g_blockHook.load() = std::move(hook);
}
