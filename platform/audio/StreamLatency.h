// The latency a sound server's stream asks for where the output thread runs without real-time
// priority: grown a step on underruns, up to a bound, and brought back a step at a time once the
// stream has been steady for a while, as a timer-scheduled sound server does for its own buffer.
#pragma once

#include <cstdint>

namespace platform {

// What the adaptation works with, in milliseconds.
struct StreamLatencyRule {
    int baseMillis = 46;     // asked at the start, and the floor it comes back down to
    int mostMillis = 150;    // never asked beyond
    int stepMillis = 26;     // a growth or a shrink
    int settleMillis = 1000; // underruns this soon after a growth are the same trouble: the server
                             // needs that long to fill the larger buffer
    int steadyMillis = 30000;// without an underrun this long, a step back down
};

class StreamLatency {
public:
    explicit StreamLatency(StreamLatencyRule rule = {});

    // Told, at `nowMillis` (any steady clock, never going back), the stream's underruns counted so
    // far; answers the latency the stream should ask for from now on.
    int update(int64_t nowMillis, uint64_t underrunsSoFar);

    int millis() const { return millis_; }
    // The highest latency asked so far, and how many times it changed.
    int highest() const { return highest_; }
    int changes() const { return changes_; }

private:
    StreamLatencyRule rule_;
    int millis_;
    int highest_;
    int changes_ = 0;
    bool started_ = false;
    uint64_t underruns_ = 0;
    int64_t lastChange_ = 0;
    int64_t lastTrouble_ = 0;
};

}  // namespace platform
