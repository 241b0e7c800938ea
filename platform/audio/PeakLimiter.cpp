// The mix's peak limiter: a backward pass sets the gain each frame needs, ramped ahead of every
// peak; a forward pass lets the gain recover no faster than the release allows.
#include "platform/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The gain falls over at most this long ahead of a peak it can see: short enough to be heard
// as no more than a softening of the attack, long enough not to click.
constexpr double kAttackSeconds = 0.002;
// Time constant of the gain's way back to 1 after the peaks.
constexpr double kReleaseSeconds = 0.12;
// Closer to 1 than this, the gain is 1: it changes no 16-bit sample by even half a step.
constexpr float kWholeWithin = 1.0f / 65536.0f;
// The gain a peak needs is taken a hair lower, so that rounding of the division never lets the
// product land above the ceiling.
constexpr float kRoundingMargin = 1.0f - 1.0f / 1048576.0f;

float blockPeak(const float* stereo, int frames) {
    float peak = 0.0f;
    for (int i = 0; i < frames * 2; ++i) {
        const float a = std::fabs(stereo[i]);
        peak = a > peak ? a : peak;
    }
    return peak;
}

}  // namespace

PeakLimiter::PeakLimiter(uint32_t rate) {
    const double frames = static_cast<double>(rate ? rate : 44100);
    attackStep_ = static_cast<float>(1.0 / std::max(1.0, kAttackSeconds * frames));
    releaseKeep_ = static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * frames)));
}

void PeakLimiter::process(float* stereo, int frames) {
    if (frames <= 0) return;
    if (reduction_ == 0.0f && blockPeak(stereo, frames) <= kCeiling) return;
    envelope_.resize(static_cast<size_t>(frames));
    // Backward: the gain each frame may have, so that every later peak in the block is reached
    // by a fall of no more than attackStep_ a frame.
    float allowed = 1.0f;
    for (int i = frames - 1; i >= 0; --i) {
        const float peak = std::max(std::fabs(stereo[i * 2]), std::fabs(stereo[i * 2 + 1]));
        const float needed = peak > kCeiling ? kCeiling / peak * kRoundingMargin : 1.0f;
        allowed = std::min(needed, allowed + attackStep_);
        envelope_[static_cast<size_t>(i)] = allowed;
    }
    // Forward: recover towards 1, never above what the frame allows. The way back is kept as the
    // distance from 1 and only ever shrunk, or set from a lower allowance: a distance worked out
    // again from the rounded gain each frame would stall short of 1.
    float reduction = reduction_;
    for (int i = 0; i < frames; ++i) {
        reduction *= releaseKeep_;
        if (reduction < kWholeWithin) reduction = 0.0f;
        const float allowedHere = envelope_[static_cast<size_t>(i)];
        if (1.0f - reduction > allowedHere) reduction = 1.0f - allowedHere;
        const float g = 1.0f - reduction;
        if (g != 1.0f) {
            stereo[i * 2] *= g;
            stereo[i * 2 + 1] *= g;
        }
    }
    reduction_ = reduction;
}

}  // namespace platform
