// The limiter on the mixed sum: many loud voices over the music add up past full scale, and a
// gain eased down ahead of the peaks keeps them under it instead of cutting the waves flat.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class PeakLimiter {
public:
    // Sample magnitude (full scale 1.0) the output never exceeds: a little under full scale, so
    // the 16-bit rounding after it never lands on the end of the range.
    static constexpr float kCeiling = 0.98f;

    explicit PeakLimiter(uint32_t rate);

    // Scales `frames` interleaved stereo frames in place, both channels by one gain, so that no
    // sample's magnitude exceeds kCeiling. Inside a block the gain falls ahead of a peak (over the
    // attack time at most); a peak at the very start of a block, which could not be seen coming,
    // gets its gain at once. After the peaks the gain comes back slowly. While the gain is whole
    // and the block stays under the ceiling the samples are not touched at all.
    void process(float* stereo, int frames);

    // The gain the last frame was given (1 when nothing was limited).
    float gain() const { return 1.0f - reduction_; }
    // The whole of what carries over from one block to the next, so a mix taken back to a block's
    // start goes on from there as it did.
    float carried() const { return reduction_; }
    void restoreCarried(float reduction) { reduction_ = reduction; }

private:
    float attackStep_;    // largest fall of the gain per frame ahead of a peak
    float releaseKeep_;   // share of the gain's distance from 1 left after each frame
    float reduction_ = 0.0f;  // 1 - the gain of the last frame
    std::vector<float> envelope_;
};

}  // namespace platform
