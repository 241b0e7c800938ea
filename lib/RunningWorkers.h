// A count of a family of workers still running, for the tests' waits (the game never waits for a
// worker). Made once and never destroyed: a worker the game's end left running may still count
// itself out during the process's exit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ombinding {

class RunningWorkers {
public:
    void started() {
        std::lock_guard<std::mutex> lock(lock_);
        ++count_;
    }
    void ended() {
        std::lock_guard<std::mutex> lock(lock_);
        --count_;
        changed_.notify_all();
    }
    // False when some still ran after `bound` (a test's guard against a worker that never ends).
    bool waitForNone(std::chrono::seconds bound = std::chrono::seconds(600)) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, bound, [this] { return count_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

}  // namespace ombinding
