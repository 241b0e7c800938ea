// The finished-frame ring: running totals stand for the positions, so full and empty never look
// alike and no frame count is ever wrapped by hand.
#include "platform/audio/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace platform {

// A request for zero frames still gets room for one; each frame is two samples.
SampleRing::SampleRing(size_t frames) : capacity_(frames ? frames : 1), samples_(capacity_ * 2) {}

size_t SampleRing::buffered() const {
    return static_cast<size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

int16_t* SampleRing::writeSpan(size_t want, size_t& frames) {
    const uint64_t written = written_.load(std::memory_order_relaxed);
    // Running totals never wrap, so their difference is the fill even across the ring's end:
    // capacity 4, written 6, read 3 leaves 1 frame free.
    const size_t free = capacity_ - static_cast<size_t>(written - read_.load(std::memory_order_acquire));
    const size_t at = static_cast<size_t>(written % capacity_);
    // Continuing that case, at is 2, so want 5 gets 1 frame.
    frames = std::min({want, free, capacity_ - at});
    return samples_.data() + at * 2;
}

void SampleRing::commit(size_t frames) {
    // Only the writer moves written_, so its own relaxed load is current; the release store makes
    // the filled samples visible before the count.
    written_.store(written_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

size_t SampleRing::read(int16_t* stereo, size_t frames) {
    const uint64_t read = read_.load(std::memory_order_relaxed);
    const size_t n = std::min(frames, static_cast<size_t>(written_.load(std::memory_order_acquire) - read));
    const size_t at = static_cast<size_t>(read % capacity_);
    // A span that wraps is copied in two parts, 4 bytes a frame: with capacity 4, read 3 and n 3,
    // one frame from slot 3, then two from slot 0.
    const size_t first = std::min(n, capacity_ - at);
    std::memcpy(stereo, samples_.data() + at * 2, first * 4);
    std::memcpy(stereo + first * 2, samples_.data(), (n - first) * 4);
    // Moved only after the copies, so the writer never reuses slots still being read.
    read_.store(read + n, std::memory_order_release);
    return n;
}

}  // namespace platform
