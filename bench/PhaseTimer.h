// Elapsed milliseconds summed per phase over a benchmark's iterations: each `next` closes the
// running phase and opens another.
#pragma once

#include <chrono>

template <int kPhaseCount>
class PhaseTimer {
public:
    void next(int phase) {
        const Clock::time_point now = Clock::now();
        if (current_ >= 0) totals_[current_] += std::chrono::duration<double, std::milli>(now - started_).count();
        current_ = phase;
        started_ = now;
    }
    double total(int phase) const { return totals_[phase]; }

private:
    using Clock = std::chrono::steady_clock;
    double totals_[kPhaseCount] = {};
    int current_ = -1;
    Clock::time_point started_;
};
