// Loading the web client's library on a worker that hands back only a flag the frames read.
#include "storefront/frontend/download/HttpWarmUp.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "platform/HttpTransport.h"

namespace {

enum : int { kIdle, kRunning, kDone };

// Shared with the worker, which may outlive a test's reset: the worker holds its own reference.
struct State {
    std::atomic<int> phase{kIdle};
};

std::shared_ptr<State>& TheState() {
    static auto state = std::make_shared<State>();
    return state;
}

std::function<void()>& TestWork() {
    static std::function<void()> work;
    return work;
}

}  // namespace

void StartHttpWarmUp() {
    std::shared_ptr<State> state = TheState();
    if (state->phase.load(std::memory_order_acquire) != kIdle) return;
    state->phase.store(kRunning, std::memory_order_release);
    std::function<void()> work = TestWork();
    if (!work) work = [] { (void)platform::GetDefaultHttpTransport(); };
    // Never joined: the frames read the flag, and a worker still loading at the way out ends alone.
    std::thread([state, work = std::move(work)] {
        work();
        state->phase.store(kDone, std::memory_order_release);
    }).detach();
}

bool IsHttpWarmingUp() { return TheState()->phase.load(std::memory_order_acquire) == kRunning; }

void SetHttpWarmUpWorkForTesting(std::function<void()> work) {
    TestWork() = std::move(work);
    TheState() = std::make_shared<State>();
}
