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

// Shared with the worker, which may outlive a test's reset: the worker holds its own reference.
struct State {
    std::atomic<int> phase{kIdle};
    std::mutex mutex;
    std::condition_variable ended;
};

std::shared_ptr<State>& TheState() {
    static auto state = std::make_shared<State>();
    return state;
}

std::function<void()>& TestWork() {
    static std::function<void()> work;
    return work;
}

// The process's exit waits for a worker still loading: the client's start sets up libcrypto's state,
// which the exit frees meanwhile, and a worker left in it faults or leaves its blocks unowned. Loading
// takes milliseconds; the bound keeps a stalled disk from holding the exit for good.
struct ExitWait {
    ~ExitWait() {
        const std::shared_ptr<State> state = TheState();
        std::unique_lock<std::mutex> lock(state->mutex);
        if (!state->ended.wait_for(lock, std::chrono::seconds(10),
                                   [&] { return state->phase.load(std::memory_order_acquire) != kRunning; }))
            std::fprintf(stderr, "http: the web client was still loading at the exit\n");
    }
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
    // Never joined: the frames read the flag, and the exit waits for a worker still loading.
    std::thread([state, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->phase.store(kDone, std::memory_order_release);
        state->ended.notify_all();
    }).detach();
}

bool IsHttpWarmingUp() { return TheState()->phase.load(std::memory_order_acquire) == kRunning; }

void SetHttpWarmUpWorkForTesting(std::function<void()> work) {
    TestWork() = std::move(work);
    TheState() = std::make_shared<State>();
}
