// A song's frames kept as the synthesiser rendered them, from its start through a short tail after
// its end, so that a later play of the same song (a looping song starts again at its end, from a
// silenced and reset synthesiser, so it renders the same frames) is copied rather than synthesised
// again. Kept in blocks, so it grows without moving what it holds; a song longer than the bound is
// not kept. Used on the rendering side alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SongTake {
public:
    static constexpr size_t kBlockFrames = 16384;

    SongTake(size_t mostFrames, size_t tailFrames) : mostFrames_(mostFrames), tailFrames_(tailFrames) {}

    // Starts keeping the song whose file is `bytes`, dropping whatever was kept.
    void begin(std::shared_ptr<const std::vector<uint8_t>> bytes) {
        drop();
        bytes_ = std::move(bytes);
        keeping_ = bytes_ != nullptr;
    }
    void drop() {
        blocks_.clear();
        bytes_.reset();
        frames_ = endFrame_ = 0;
        keeping_ = ended_ = complete_ = false;
    }
    // The song is changed: a take whose song ended is whole with the tail it has; one cut short
    // is dropped.
    void close() {
        if (!keeping_) return;
        if (ended_) {
            keeping_ = false;
            complete_ = true;
        } else {
            drop();
        }
    }

    bool keeping() const { return keeping_; }
    bool complete() const { return complete_; }
    // Whether the song kept whole is the one in `bytes`.
    bool holds(const std::vector<uint8_t>& bytes) const { return complete_ && bytes_ && *bytes_ == bytes; }
    size_t frames() const { return frames_; }
    // The frames rendered by the render in which the song ended.
    size_t endFrame() const { return endFrame_; }

    // Adds rendered frames, each channel apart; past the bound the take is dropped, and once the
    // tail after the end is in, it is whole.
    void add(const float* left, const float* right, size_t count) {
        if (!keeping_) return;
        if (ended_) count = std::min(count, endFrame_ + tailFrames_ - frames_);
        if (frames_ + count > mostFrames_) {
            drop();
            return;
        }
        for (size_t i = 0; i < count; ++i, ++frames_) {
            const size_t block = frames_ / kBlockFrames;
            if (block == blocks_.size()) blocks_.push_back(std::make_unique<float[]>(kBlockFrames * 2));
            float* at = blocks_[block].get() + (frames_ % kBlockFrames) * 2;
            at[0] = left[i];
            at[1] = right[i];
        }
        if (ended_ && frames_ >= endFrame_ + tailFrames_) close();
    }
    void markEnd() {
        if (!keeping_ || ended_) return;
        ended_ = true;
        endFrame_ = frames_;
        if (tailFrames_ == 0) close();
    }

    // Adds the kept frames [from, from + count) into `stereo` (interleaved); nothing past the
    // last kept frame (the tail has died away by then).
    void mixInto(float* stereo, size_t from, size_t count) const {
        const size_t last = std::min(frames_, from + count);
        for (size_t f = from; f < last; ++f) {
            const float* at = blocks_[f / kBlockFrames].get() + (f % kBlockFrames) * 2;
            stereo[(f - from) * 2] += at[0];
            stereo[(f - from) * 2 + 1] += at[1];
        }
    }

private:
    const size_t mostFrames_;
    const size_t tailFrames_;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    std::vector<std::unique_ptr<float[]>> blocks_;
    size_t frames_ = 0;
    size_t endFrame_ = 0;
    bool keeping_ = false;
    bool ended_ = false;
    bool complete_ = false;
};

}  // namespace platform
