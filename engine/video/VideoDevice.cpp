// The video device over the platform window, and the capture file writer.
#include "engine/video/VideoDevice.h"

#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>

#include "platform/Window.h"

void VideoDevice::create(HWND window, int width, int height, bool fullscreen) {
    release();
    window_ = window;
    fullscreen_ = fullscreen;
    if (width > 0 && height > 0)
        pixels_ = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 4));
    if (!pixels_) return;
    width_ = width;
    height_ = height;
    // Full-screen takes the display for the window; the depth is always the buffer's own here, and
    // a display that refuses the mode leaves no depth at all, as a refused mode switch would.
    if (fullscreen)
        bitsPerPixel_ = SetWindowFullscreen(window, true) ? 32 : 0;
    else
        bitsPerPixel_ = 32;
}

void VideoDevice::release() {
    if (fullscreen_ && window_) SetWindowFullscreen(window_, false);
    releaseBeforeWindowEnds();
}

void VideoDevice::releaseBeforeWindowEnds() {
    std::free(pixels_);
    pixels_ = nullptr;
    window_ = nullptr;
    width_ = 0;
    height_ = 0;
    bitsPerPixel_ = 0;
    fullscreen_ = false;
}

bool VideoDevice::present(bool stretch, double holdSeconds) const {
    // The platform always fits the picture to the client area, which is the display size unless
    // the window was resized; stretching and the one-to-one copy therefore show the same picture.
    (void)stretch;
    if (!pixels_ || !window_) return false;
    return PresentFrame(window_, pixels_, width_, height_, width_ * 4, holdSeconds);
}

bool VideoDevice::presentArea(const RECT& area, double holdSeconds) const {
    if (!pixels_ || !window_) return false;
    return PresentFrameArea(window_, pixels_, width_, height_, width_ * 4, area, holdSeconds);
}

bool VideoDevice::presentOwed() const { return window_ && PresentOwed(window_); }

void VideoDevice::waitForFrame(int frames, double atLeastSeconds) const {
    if (window_) WaitForFrame(window_, frames, atLeastSeconds);
}

namespace {

bool put8(std::FILE* f, unsigned v) { return std::fputc(static_cast<int>(v & 0xFF), f) != EOF; }
bool put16(std::FILE* f, unsigned v) { return put8(f, v) && put8(f, v >> 8); }

}  // namespace

bool writeTga32(const platform::Folder& folder, const std::string& name, const uint32_t* pixels, int width, int height) {
    if (!folder.valid() || !pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    // Made new beside the frame's name and renamed over it: a link, a pipe or a second name of an
    // outside file planted at the name is replaced, never written into.
    std::string temporary;
    const int fd = folder.createNew(name, ".tmp", true, temporary);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int why = errno;
        if (fd >= 0) {
            ::close(fd);
            folder.clear(temporary);
        }
        errno = why;
        return false;
    }
    bool ok = put8(f, 0)          // id length
              && put8(f, 0)       // colour-map type
              && put8(f, 2)       // uncompressed true colour
              && put16(f, 0)      // colour-map first entry
              && put16(f, 0)      // colour-map length
              && put8(f, 0)       // colour-map entry size
              && put16(f, 0)      // x origin
              && put16(f, 0)      // y origin
              && put16(f, static_cast<unsigned>(width)) && put16(f, static_cast<unsigned>(height))
              && put8(f, 32)      // bits per pixel
              && put8(f, 8);      // 8 alpha bits, origin bottom left
    // Pixels are already blue, green, red, alpha in memory, the file's order; rows go bottom up.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = height - 1; ok && y >= 0; --y)
        ok = std::fwrite(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), 1, row, f) == row;
    int why = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        why = errno;
    }
    // A folder with anything in it at the name stays and refuses the frame, with a line.
    if (ok) {
        if (folder.rename(temporary, name)) return true;
        why = errno;
    }
    folder.clear(temporary);
    errno = why;
    return false;
}
