// Finds the rows and columns of a frame that differ from the frame last shown.
#include "platform/sdl/FrameChanges.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/RowScan.h"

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
    // The scan from the left also answers whether the row changed at all.
    const RowScan& scan = rowScan();
    const size_t n = static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * pitchBytes);
        uint32_t* kept = &shown_[static_cast<size_t>(y) * width];
        const size_t left = scan.equalPrefix(row, kept, n);
        if (left == n) continue;
        const size_t right = n - 1 - scan.equalSuffix(row + left, kept + left, n - left);
        std::memcpy(kept + left, row + left, (right - left + 1) * 4);
        add(y, static_cast<int>(left), static_cast<int>(right));
    }
    return rects_;
}

}  // namespace platform
