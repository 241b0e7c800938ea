// The shared-memory image, its put and the non-blocking look for the server's completion.
#include "platform/x11/X11Present.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/x11/FrameScaler.h"
#include "platform/x11/X11Api.h"

namespace platform {

struct X11Present::State {
    const X11Api* api = nullptr;
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionType = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    int imageWidth = 0, imageHeight = 0;
    int frameWidth = 0, frameHeight = 0;
    // Puts whose completion has not come; the image is the server's to read until it is 0.
    int outstanding = 0;
    long skipped = 0;
    bool failed = false;  // the server answered one of our requests with an error
    FrameScaler scaler;

    void dropImage();
    bool makeImage(int width, int height);
    void collectCompletions();
};

namespace {

// The live connections of ours: an error on one of them marks its presenter failed; any other
// connection's error goes to the handler that was there before (SDL's).
struct Ours {
    Display* display;
    bool* failed;
};
std::vector<Ours>& ours() {
    static std::vector<Ours> list;
    return list;
}
XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    for (const Ours& o : ours())
        if (o.display == display) {
            *o.failed = true;
            return 0;
        }
    if (previousHandler) return previousHandler(display, error);
    std::fprintf(stderr, "platform: X error %d on request %d\n", error->error_code, error->request_code);
    return 0;
}

// Put in front once: every module that links this code (the storefront library does too) chains to
// the handler it found, so putting ours in front again could close a loop between two copies.
void installErrorHandler(const X11Api* api) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    previousHandler = api->setErrorHandler(onXError);
}

}  // namespace

void X11Present::State::dropImage() {
    if (!image) return;
    // The detach is queued behind any put still in flight, so the server finishes reading first;
    // our own mapping is ours to drop at once.
    if (attached) api->shmDetach(display, &segment);
    attached = false;
    image->data = nullptr;  // shared memory, not Xlib's to free
    XDestroyImage(image);
    image = nullptr;
    if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{};
    imageWidth = imageHeight = 0;
}

bool X11Present::State::makeImage(int width, int height) {
    dropImage();
    image = api->shmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst || image->bytes_per_line % 4 != 0) return false;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    const bool mapped = segment.shmaddr != reinterpret_cast<char*>(-1);
    // Marked for removal at once: the segment goes when the last of us detaches, even after a kill.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!mapped) return false;
    image->data = segment.shmaddr;
    segment.readOnly = True;
    if (!api->shmAttach(display, &segment)) return false;
    attached = true;
    // The one round trip, when the image is made: a remote server refuses the attach only here.
    api->sync(display, False);
    if (failed) return false;
    imageWidth = width;
    imageHeight = height;
    return true;
}

void X11Present::State::collectCompletions() {
    // Reads what the socket holds without waiting; our connection selects no events of its own.
    XEvent event;
    while (outstanding > 0 && api->checkTypedEvent(display, completionType, &event)) --outstanding;
}

X11Present::X11Present() : s_(std::make_unique<State>()) {}

X11Present::~X11Present() {
    State& s = *s_;
    if (!s.display) return;
    s.dropImage();
    if (s.gc) s.api->freeGC(s.display, s.gc);
    s.api->closeDisplay(s.display);
    auto& list = ours();
    list.erase(std::remove_if(list.begin(), list.end(), [&s](const Ours& o) { return o.display == s.display; }),
               list.end());
}

bool X11Present::open(void* display, unsigned long window, std::string* why) {
    State& s = *s_;
    s.api = boundX11Api(why);
    if (!s.api) return false;
    const X11Api& x = *s.api;
    const char* name = x.displayString(static_cast<Display*>(display));
    s.display = x.openDisplay(name);
    if (!s.display) {
        if (why) *why = std::string("no connection to display ") + (name ? name : "");
        return false;
    }
    installErrorHandler(s.api);
    ours().push_back(Ours{s.display, &s.failed});
    s.window = window;
    if (!x.shmQueryExtension(s.display)) {
        if (why) *why = "the X server has no shared memory";
        return false;
    }
    XWindowAttributes attributes{};
    if (!x.getWindowAttributes(s.display, s.window, &attributes) || s.failed) {
        if (why) *why = "the window's attributes are not readable";
        return false;
    }
    const Visual* v = attributes.visual;
    // Xvfb gives a 24-bit display a DirectColor visual by default; its pixels are laid out as
    // TrueColor's, which is all the image needs (SDL's own image takes it too).
    if (!v || (v->c_class != TrueColor && v->c_class != DirectColor) ||
        (attributes.depth != 24 && attributes.depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
        v->blue_mask != 0xFF) {
        if (why) *why = "the window's pixels are not 8-bit red, green and blue";
        return false;
    }
    s.visual = attributes.visual;
    s.depth = attributes.depth;
    s.gc = x.createGC(s.display, s.window, 0, nullptr);
    s.completionType = x.shmGetEventBase(s.display) + ShmCompletion;
    if (!s.gc) {
        if (why) *why = "no graphics context";
        return false;
    }
    return true;
}

X11Present::Result X11Present::present(const uint32_t* frame, int frameWidth, int frameHeight, int pitchBytes,
                                       const RECT* changed, size_t count, bool whole, int windowWidth,
                                       int windowHeight) {
    State& s = *s_;
    if (!s.display || s.failed) return Result::Failed;
    if (!ready()) return Result::Skipped;
    if (windowWidth <= 0 || windowHeight <= 0) return Result::Shown;
    const bool windowResized = !s.image || s.imageWidth != windowWidth || s.imageHeight != windowHeight;
    if (windowResized || s.frameWidth != frameWidth || s.frameHeight != frameHeight) {
        if (windowResized && !s.makeImage(windowWidth, windowHeight)) return Result::Failed;
        s.frameWidth = frameWidth;
        s.frameHeight = frameHeight;
        s.scaler.setSizes(frameWidth, frameHeight, windowWidth, windowHeight);
        whole = true;
    }
    auto* pixels = reinterpret_cast<uint32_t*>(s.image->data);
    const int imagePitch = s.image->bytes_per_line / 4;
    const int framePitch = pitchBytes / 4;
    if (whole) {
        s.scaler.fillBars(pixels, imagePitch);
        s.scaler.draw(frame, framePitch, RECT{0, 0, frameWidth, frameHeight}, pixels, imagePitch);
        const RECT all{0, 0, windowWidth, windowHeight};
        return putDrawn(&all, 1);
    }
    std::vector<RECT> drawn;
    drawn.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const RECT r = s.scaler.draw(frame, framePitch, changed[i], pixels, imagePitch);
        if (r.right > r.left && r.bottom > r.top) drawn.push_back(r);
    }
    return putDrawn(drawn.data(), drawn.size());
}

X11Present::Canvas X11Present::oneToOne(int width, int height) {
    State& s = *s_;
    Canvas c;
    if (!s.display || s.failed || width <= 0 || height <= 0) {
        c.failed = true;
        return c;
    }
    if (!s.image || s.imageWidth != width || s.imageHeight != height) {
        if (!s.makeImage(width, height)) {
            c.failed = true;
            return c;
        }
        c.fresh = true;
    }
    // A later scaled present finds sizes of its own and draws its image whole.
    if (s.frameWidth != width || s.frameHeight != height) {
        s.frameWidth = width;
        s.frameHeight = height;
        s.scaler.setSizes(width, height, width, height);
    }
    c.pixels = reinterpret_cast<uint32_t*>(s.image->data);
    c.pitchPixels = s.image->bytes_per_line / 4;
    return c;
}

X11Present::Result X11Present::putDrawn(const RECT* drawn, size_t count) {
    State& s = *s_;
    if (!s.display || s.failed || !s.image) return Result::Failed;
    if (count == 0) return Result::Shown;
    const X11Api& x = *s.api;
    // The server takes our requests in order: the last put's completion says all are read.
    for (size_t i = 0; i < count; ++i) {
        const RECT& r = drawn[i];
        x.shmPutImage(s.display, s.window, s.gc, s.image, r.left, r.top, r.left, r.top,
                      static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top),
                      i + 1 == count ? True : False);
    }
    ++s.outstanding;
    x.flush(s.display);
    return Result::Shown;
}

bool X11Present::ready() {
    State& s = *s_;
    if (!s.display || s.failed) return false;
    s.collectCompletions();
    if (s.outstanding == 0) return true;
    ++s.skipped;
    return false;
}

bool X11Present::failed() const { return !s_->display || s_->failed; }

long X11Present::skipped() const { return s_->skipped; }

}  // namespace platform
