// Grow on trouble, at most one step per settling time; shrink one step per steady stretch.
#include "platform/audio/StreamLatency.h"

#include <algorithm>

namespace platform {

StreamLatency::StreamLatency(StreamLatencyRule rule)
    : rule_(rule), millis_(rule.baseMillis), highest_(rule.baseMillis) {}

int StreamLatency::update(int64_t nowMillis, uint64_t underrunsSoFar) {
    if (!started_) {
        // Underruns before the first look (a stream that restarted) are no news to act on.
        started_ = true;
        underruns_ = underrunsSoFar;
        lastChange_ = lastTrouble_ = nowMillis;
        return millis_;
    }
    if (underrunsSoFar > underruns_) {
        underruns_ = underrunsSoFar;
        lastTrouble_ = nowMillis;
        if (millis_ < rule_.mostMillis && nowMillis - lastChange_ >= rule_.settleMillis) {
            millis_ = std::min(rule_.mostMillis, millis_ + rule_.stepMillis);
            highest_ = std::max(highest_, millis_);
            lastChange_ = nowMillis;
            ++changes_;
        }
        return millis_;
    }
    underruns_ = std::max(underruns_, underrunsSoFar);
    if (millis_ > rule_.baseMillis && nowMillis - std::max(lastChange_, lastTrouble_) >= rule_.steadyMillis) {
        millis_ = std::max(rule_.baseMillis, millis_ - rule_.stepMillis);
        lastChange_ = nowMillis;
        ++changes_;
    }
    return millis_;
}

}  // namespace platform
