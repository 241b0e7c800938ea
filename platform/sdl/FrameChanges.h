// What changed in a frame since the one last shown: the copy of the shown frame and the rectangles
// of rows (narrowed to the columns that differ) that a presenter has to send again. The copy is its
// own, or a presenter's image that holds the frame one to one as last sent, so the changes are
// found and drawn in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct ChangedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class FrameChanges {
public:
    // Rows closer than this are sent as one rectangle: a few unchanged rows cost less than another
    // rectangle's set-up.
    static constexpr int kJoinGap = 8;
    // More rectangles than this are joined into the last one.
    static constexpr size_t kMaxRects = 16;

    // Compares the frame (rows pitchBytes apart) with the copy last shown, keeps the new pixels and
    // answers the rectangles that differ: none for the same picture, the whole frame after a size
    // change or invalidate(). Only the part told by expect() since the last call is compared.
    // With `into`, the copy is that image (rows `intoPitchPixels` apart, the frame's size), which
    // must hold what the last update with it left; a change between it and the own copy is a whole
    // frame.
    const std::vector<ChangedRect>& update(const uint32_t* pixels, int width, int height, int pitchBytes,
                                           uint32_t* into = nullptr, int intoPitchPixels = 0);
    // The caller vouches that no pixel outside `part` changed since the last update (null: any may
    // have). Parts told before one update add up, so a frame passed over is owed to the next;
    // without a call the next update compares the whole frame.
    void expect(const ChangedRect* part);
    // The screen lost what it showed (exposed, resized, another path took over): send all of it next.
    void invalidate() { whole_ = true; }
    // The frame as last shown, rows `width` pixels apart (the own copy; empty while an image is it).
    const uint32_t* shown() const { return shown_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void add(int y, int left, int right);

    std::vector<uint32_t> shown_;
    std::vector<ChangedRect> rects_;
    enum class Expected { Unsaid, Part, All };
    Expected expected_ = Expected::Unsaid;
    ChangedRect expectedPart_;
    int width_ = 0;
    int height_ = 0;
    bool whole_ = true;
    bool intoImage_ = false;  // the last update kept the frame in the caller's image
};

}  // namespace platform
