// Showing frames in an X11 window through shared memory on a connection of our own, without ever
// waiting for the X server: a frame is drawn into the image only after the server said it has
// shown the last one, else the frame is passed over and its changes go with the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Win32.h"

namespace platform {

class X11Present {
public:
    enum class Result {
        Shown,    // the changes are on their way to the server
        Skipped,  // the server still reads the last frame (ready() was false): nothing drawn
        Failed,   // the server refused something: the caller presents another way from now on
    };

    X11Present();
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Connects to the display that `display` (an Xlib Display* of another connection) names, for
    // the window `window`. False, with the reason in `why`, where libX11 or libXext is missing,
    // the server has no shared memory or the window's pixels are not 8-bit red, green and blue.
    bool open(void* display, unsigned long window, std::string* why);

    // True when the image is ours to draw in: the server has read the last frame sent. Looks
    // without waiting; a false answer counts a frame passed over.
    bool ready();
    // The server answered one of our requests with an error: present another way.
    bool failed() const;

    // Shows the changed rectangles of the frame (or the whole image with its bars when `whole`)
    // in a window of windowWidth x windowHeight pixels; a window of another size than the last
    // gets a new image, drawn whole.
    Result present(const uint32_t* frame, int frameWidth, int frameHeight, int pitchBytes, const RECT* changed,
                   size_t count, bool whole, int windowWidth, int windowHeight);

    // At one to one (the frame fills the window exactly), once ready() said so: the image itself,
    // which holds the frame as last sent, for the caller to find the changes against and draw them
    // into (FrameChanges does both in one pass), then putDrawn(). `fresh` when the image was just
    // made, its pixels nobody's: the caller draws all of it. Null pixels with `failed` where no
    // image could be made.
    struct Canvas {
        uint32_t* pixels = nullptr;
        int pitchPixels = 0;
        bool fresh = false;
        bool failed = false;
    };
    Canvas oneToOne(int width, int height);
    // Sends the rectangles the caller drew into the one-to-one image.
    Result putDrawn(const RECT* drawn, size_t count);

    // Frames passed over since the connection opened.
    long skipped() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace platform
