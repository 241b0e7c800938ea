// Finished 16-bit stereo frames between the thread that mixes them and the device that plays them:
// one writer, one reader, no lock, so the device's callback never waits for the mix.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class SampleRing {
public:
    // Room for `frames` stereo frames.
    explicit SampleRing(size_t frames);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    size_t capacity() const { return capacity_; }
    // Frames written and not yet read; each side sees the other's progress a moment late, never
    // early.
    size_t buffered() const;

    // Writer: the contiguous room for frames at the write position, up to `want` frames (fewer
    // where the ring wraps or fills); commit() then makes them readable.
    int16_t* writeSpan(size_t want, size_t& frames);
    void commit(size_t frames);

    // Reader: copies up to `frames` frames into `stereo` and answers how many there were.
    size_t read(int16_t* stereo, size_t frames);

private:
    const size_t capacity_;
    std::vector<int16_t> samples_;
    // Running totals of frames; only the writer moves written_, only the reader moves read_.
    alignas(64) std::atomic<uint64_t> written_{0};
    alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace platform
