// Finds the rows and columns of a frame that differ from the frame last shown.
#include "platform/sdl/FrameChanges.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/RowScan.h"

namespace platform {

// Rows come in rising order, so y lies below the last rectangle. A row within kJoinGap of the last
// rectangle's bottom, or any row once kMaxRects exist, widens that rectangle to both column spans.
// Example: last rows 10..12 (y 10, height 3), row 20: 20 - 12 = 8, so it joins with height 11; row
// 21 would open a new one.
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

// Null sets All, which later parts cannot undo. The first part is taken as it stands; later
// non-empty ones widen it to the box around both. Example: {0,0,10,10} then {20,5,5,5} gives
// {0,0,25,10}.
void FrameChanges::expect(const ChangedRect* part) {
    if (!part) {
        expected_ = Expected::All;
    } else if (expected_ == Expected::Unsaid) {
        expected_ = Expected::Part;
        expectedPart_ = *part;
    } else if (expected_ == Expected::Part && part->width > 0 && part->height > 0) {
        // An empty part (a present that only sends what frames passed over owe) widens nothing.
        const int x0 = std::min(expectedPart_.x, part->x), y0 = std::min(expectedPart_.y, part->y);
        const int x1 = std::max(expectedPart_.x + expectedPart_.width, part->x + part->width);
        const int y1 = std::max(expectedPart_.y + expectedPart_.height, part->y + part->height);
        expectedPart_ = ChangedRect{x0, y0, x1 - x0, y1 - y0};
    }
}

const std::vector<ChangedRect>& FrameChanges::update(const uint32_t* pixels, int width, int height, int pitchBytes,
                                                    uint32_t* into, int intoPitchPixels) {
    rects_.clear();
    const bool narrowed = expected_ == Expected::Part;
    const ChangedRect part = expectedPart_;
    // The expectation is used up before any early return, so a part told before an empty or null
    // frame is not carried further.
    expected_ = Expected::Unsaid;
    if (!pixels || width <= 0 || height <= 0) return rects_;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A new size leaves the kept copy meaningless: the whole frame goes.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        whole_ = true;
    }
    // Neither copy knows what the other was sent meanwhile.
    if ((into != nullptr) != intoImage_) {
        intoImage_ = into != nullptr;
        whole_ = true;
    }
    size_t keptPitch = static_cast<size_t>(intoPitchPixels);
    if (into) {
        // An image of the presenter's holds the frame: the own copy's memory goes.
        std::vector<uint32_t>().swap(shown_);
    } else {
        // Reallocated and zeroed only when the pixel count differs; otherwise the previous frame
        // stays for the comparison.
        if (shown_.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        into = shown_.data();
        keptPitch = static_cast<size_t>(width);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    // Every row is copied and one rectangle covering the frame is answered; later updates compare
    // against this copy.
    if (whole_) {
        for (int y = 0; y < height; ++y)
            std::memcpy(into + static_cast<size_t>(y) * keptPitch, bytes + static_cast<size_t>(y) * pitchBytes, rowBytes);
        rects_.push_back(ChangedRect{0, 0, width, height});
        whole_ = false;
        return rects_;
    }
    int x0 = 0, y0 = 0, x1 = width, y1 = height;
    // The told part is clipped to the frame; if nothing is left, no rectangle is answered and the
    // copy stays as it was.
    if (narrowed) {
        x0 = std::max(0, part.x);
        y0 = std::max(0, part.y);
        x1 = std::min(width, part.x + part.width);
        y1 = std::min(height, part.y + part.height);
        if (x1 <= x0 || y1 <= y0) return rects_;
    }
    // The scan from the left also answers whether the row changed at all.
    const RowScan& scan = rowScan();
    const size_t n = static_cast<size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * pitchBytes) + x0;
        uint32_t* kept = into + static_cast<size_t>(y) * keptPitch + x0;
        const size_t left = scan.equalPrefix(row, kept, n);
        if (left == n) continue;
        // The suffix scan starts at `left`, so no pixel is counted twice. Example: n 10, left 3, 2
        // equal at the end: right = 10 - 1 - 2 = 7, and pixels 3..7 are copied.
        const size_t right = n - 1 - scan.equalSuffix(row + left, kept + left, n - left);
        std::memcpy(kept + left, row + left, (right - left + 1) * 4);
        add(y, x0 + static_cast<int>(left), x0 + static_cast<int>(right));
    }
    return rects_;
}

}  // namespace platform
