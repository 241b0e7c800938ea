// Loading the web client's library on a worker that hands back only a flag the frames read.
#include "storefront/frontend/download/HttpWarmUp.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/HttpTransport.h"
#include "platform/Signature.h"

namespace {

enum : int { kIdle, kRunning, kDone };

// Shared with the worker, which holds its own reference.
struct State {
    std::atomic<int> phase{kIdle};
    std::mutex mutex;
    std::condition_variable ended;
    // Joined by the exit (or by a test's reset): a worker past its loading still ends its thread
    // afterwards, and libcrypto frees a thread's own state only as that thread ends.
    std::thread worker;
};

// Waits (bounded) for the loading to end, then for the worker's thread; a worker still loading after
// the bound is let go, and said.
void finishWorker(State& state, std::chrono::seconds bound) {
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.ended.wait_for(lock, bound,
                                  [&] { return state.phase.load(std::memory_order_acquire) != kRunning; })) {
            std::fprintf(stderr, "http: the web client was still loading at the exit\n");
            if (state.worker.joinable()) state.worker.detach();
            return;
        }
    }
    if (state.worker.joinable() && state.worker.get_id() != std::this_thread::get_id()) state.worker.join();
}

std::shared_ptr<State>& TheState() {
    static auto state = std::make_shared<State>();
    return state;
}

std::function<void()>& TestWork() {
    static std::function<void()> work;
    return work;
}

// The process's exit waits for the worker to end: the client's start sets up libcrypto's state, which
// the exit frees meanwhile, and a worker left in it faults, or one still ending leaves its thread's
// error state unowned. Loading takes milliseconds; the bound keeps a stalled disk from holding the
// exit for good.
struct ExitWait {
    ~ExitWait() { finishWorker(*TheState(), std::chrono::seconds(10)); }
};

}  // namespace

void StartHttpWarmUp() {
    std::shared_ptr<State> state = TheState();
    if (state->phase.load(std::memory_order_acquire) != kIdle) return;
    // libcrypto's clean-up at exit is registered before the wait, so the wait runs first.
    platform::startCrypto();
    static ExitWait exitWait;
    state->phase.store(kRunning, std::memory_order_release);
    std::function<void()> work = TestWork();
    if (!work) work = [] { (void)platform::GetDefaultHttpTransport(); };
    // The frames read the flag; the exit (or a test's reset) joins the worker.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->worker = std::thread([state, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> done(state->mutex);
        state->phase.store(kDone, std::memory_order_release);
        state->ended.notify_all();
    });
}

bool IsHttpWarmingUp() { return TheState()->phase.load(std::memory_order_acquire) == kRunning; }

void SetHttpWarmUpWorkForTesting(std::function<void()> work) {
    // No worker of one case runs on into the next.
    finishWorker(*TheState(), std::chrono::seconds(60));
    TestWork() = std::move(work);
    TheState() = std::make_shared<State>();
}
