// Finds the rows and columns of a frame that differ from the frame last shown.
#include "platform/sdl/FrameChanges.h"

#include <algorithm>
#include <cstring>

namespace platform {

void FrameChanges::add(int y, int left, int right) {
    if (!rects_.empty()) {
        ChangedRect& last = rects_.back();
        const int lastRow = last.y + last.height - 1;
        if (y - lastRow <= kJoinGap || rects_.size() >= kMaxRects) {
            const int x0 = std::min(last.x, left), x1 = std::max(last.x + last.width - 1, right);
            last.x = x0;
            last.width = x1 - x0 + 1;
            last.height = y - last.y + 1;
            return;
        }
    }
    rects_.push_back(ChangedRect{left, y, right - left + 1, 1});
}

const std::vector<ChangedRect>& FrameChanges::update(const uint32_t* pixels, int width, int height, int pitchBytes) {
    rects_.clear();
    if (!pixels || width <= 0 || height <= 0) return rects_;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        whole_ = true;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    if (whole_) {
        for (int y = 0; y < height; ++y)
            std::memcpy(&shown_[static_cast<size_t>(y) * width], bytes + static_cast<size_t>(y) * pitchBytes, rowBytes);
        rects_.push_back(ChangedRect{0, 0, width, height});
        whole_ = false;
        return rects_;
    }
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * pitchBytes);
        uint32_t* kept = &shown_[static_cast<size_t>(y) * width];
        if (std::memcmp(row, kept, rowBytes) == 0) continue;
        int left = 0, right = width - 1;
        while (row[left] == kept[left]) ++left;
        while (row[right] == kept[right]) --right;
        std::memcpy(kept + left, row + left, static_cast<size_t>(right - left + 1) * 4);
        add(y, left, right);
    }
    return rects_;
}

}  // namespace platform
