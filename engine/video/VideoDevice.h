// The video device that shows the engine's frame buffer in the game window: windowed, or
// full-screen with the window covering the display. Also the capture file writer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/FixedString.h"
#include "platform/Win32.h"
#include "platform/files/Folder.h"

class VideoDevice {
public:
    VideoDevice() = default;
    VideoDevice(const VideoDevice&) = delete;
    VideoDevice& operator=(const VideoDevice&) = delete;
    ~VideoDevice() { release(); }

    // Releases the current device, then makes the one asked for with a zeroed frame buffer of
    // width x height pixels (blue, green, red, alpha; rows top down; pitch width x 4). Without a
    // positive size there is no buffer.
    void create(HWND window, int width, int height, bool fullscreen);
    // Frees the buffer; a full-screen device hands the display back first.
    void release();
    // Frees the buffer and leaves the window as it stands: for the end, when the window is
    // destroyed next and its full screen (the desktop's own mode, never switched) goes with it.
    // Handing the display back there would show the window at its own size for a moment and wait
    // on the window manager to resize it, on a busy machine much of the close's time.
    void releaseBeforeWindowEnds();
    // Shows the frame buffer; false when there is nothing to show or nowhere to show it. The
    // display frame is waited out after it, and with `holdSeconds` (nothing changes before then)
    // the frames to the first one at or after that time, unless the player's input comes first.
    bool present(bool stretch, double holdSeconds = 0.0) const;
    // Shows the frame buffer where nothing outside `area` changed since the last present.
    bool presentArea(const RECT& area, double holdSeconds = 0.0) const;
    // Waits out the display frame for a pass that shows nothing new; `frames` above 1 waits that
    // many frames, and `atLeastSeconds` to the first frame at or after that time, unless the
    // player's input comes first.
    void waitForFrame(int frames = 1, double atLeastSeconds = 0.0) const;
    // True while a frame presented was passed over by the display and is not yet shown.
    bool presentOwed() const;

    uint32_t* pixels() const { return pixels_; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    bool isFullscreen() const { return fullscreen_; }

private:
    HWND window_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    bool fullscreen_ = false;
};

// Writes a 32-bit uncompressed TGA (origin bottom left, 8 alpha bits) of a top-down frame buffer
// at `name` beneath `folder`: made new beside the name and renamed over it, so whatever stood there
// (a link, a second name of a file elsewhere) is replaced, never written into. False when the file
// cannot be made or a write fails (nothing is left then beyond what stood at the name before), with
// errno telling why.
bool writeTga32(const platform::Folder& folder, const std::string& name, const uint32_t* pixels, int width, int height);
