// Drives the real engine on the SDL backend for video_check.sh, which watches the X server it runs
// on. The engine starts windowed, shows a pattern of four coloured quadrants, and on each command
// read from standard input ("fullscreen", "windowed", "quit") switches the display mode, redraws
// the pattern and keeps presenting it. After every change it prints one line,
// "ready <mode> <width> <height>", once the new picture has been presented for a while, so the
// script knows when a screenshot will show it. Exits 0 after "quit" or the end of input, non-zero
// when the engine does not reach the mode asked for. Writes only into its working folder.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

// The quadrant colours; the bottom right one is left to clearScreen so both ways of writing the
// frame buffer show up in the picture. None is black, so the script finds the picture on the
// black root window by trimming the background away. Keep in step with video_check.sh.
struct Colour {
    float r, g, b;
};
constexpr Colour kTopLeft{1.0f, 0.0f, 0.0f};
constexpr Colour kTopRight{0.0f, 1.0f, 0.0f};
constexpr Colour kBottomLeft{0.0f, 0.0f, 1.0f};
constexpr Colour kBottomRight{1.0f, 0.5f, 0.25f};

// Without commands for this long the script is gone or stuck; stopping keeps CTest from hanging.
// Longer than the script's own longest wait for a screenshot (its STEP_SECONDS, ten minutes), which
// a starved X server can use up between two commands.
constexpr int kIdleLimitMs = 15 * 60 * 1000;
constexpr int kFrameMs = 20;
// Presenting for a while before saying "ready" lets the X server catch up with the map, move and
// resize requests of a mode change on a loaded machine. The script retries screenshots as well.
constexpr int kSettleMs = 400;

void drawPattern(Engine& e) {
    const int w = e.getDisplayWidth();
    const int h = e.getDisplayHeight();
    e.clearScreen(kBottomRight.r, kBottomRight.g, kBottomRight.b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2;
            const bool top = y < h / 2;
            if (!left && !top) continue;
            const Colour& c = top ? (left ? kTopLeft : kTopRight) : kBottomLeft;
            e.setScreenPixel(x, y, c.r, c.g, c.b);
        }
}

// One frame: hand the window its messages and show the frame buffer again, as the game loop would.
void frame(Engine& e) {
    MSG m;
    while (PeekMessage(&m, e.getWindowHandle(), true)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    e.present();
}

void settle(Engine& e) {
    for (int t = 0; t < kSettleMs; t += kFrameMs) {
        frame(e);
        Sleep(kFrameMs);
    }
}

bool reachedMode(Engine& e, bool fullscreen) {
    if (IsWindowFullscreen(e.getWindowHandle()) != fullscreen) {
        std::fprintf(stderr, "the window is %s, not %s\n", fullscreen ? "windowed" : "full-screen",
                     fullscreen ? "full-screen" : "windowed");
        return false;
    }
    if (e.getBitsPerPixel() != 32) {
        std::fprintf(stderr, "the video device has %d bits per pixel, not 32\n", e.getBitsPerPixel());
        return false;
    }
    return true;
}

bool showMode(Engine& e, bool fullscreen) {
    e.setFullscreen(fullscreen);
    if (!reachedMode(e, fullscreen)) return false;
    // A new device starts with a zeroed buffer, so the pattern is drawn after every switch.
    drawPattern(e);
    settle(e);
    std::printf("ready %s %d %d\n", fullscreen ? "fullscreen" : "windowed", e.getDisplayWidth(),
                e.getDisplayHeight());
    std::fflush(stdout);
    return true;
}

enum class Command { None, Fullscreen, Windowed, Quit, Unknown };

// Standard input read straight from the descriptor, so poll() never misses a line that a stdio
// buffer has already swallowed.
class CommandReader {
public:
    // Returns the next whole line as a command, waiting up to timeoutMs for one; the end of input
    // counts as "quit".
    Command next(int timeoutMs) {
        if (!haveLine()) {
            if (closed_) return Command::Quit;
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return Command::None;
            const ssize_t n = ::read(STDIN_FILENO, buffer_ + used_, sizeof buffer_ - used_);
            if (n < 0 && errno == EINTR) return Command::None;
            if (n <= 0) closed_ = true;
            else used_ += static_cast<size_t>(n);
            if (!haveLine()) {
                // A line longer than the buffer is no command of ours.
                if (used_ == sizeof buffer_) return Command::Unknown;
                return closed_ ? Command::Quit : Command::None;
            }
        }
        char* end = static_cast<char*>(std::memchr(buffer_, '\n', used_));
        const size_t length = static_cast<size_t>(end - buffer_);
        char line[sizeof buffer_];
        std::memcpy(line, buffer_, length);
        line[length] = 0;
        if (length > 0 && line[length - 1] == '\r') line[length - 1] = 0;
        used_ -= length + 1;
        std::memmove(buffer_, end + 1, used_);
        if (std::strcmp(line, "fullscreen") == 0) return Command::Fullscreen;
        if (std::strcmp(line, "windowed") == 0) return Command::Windowed;
        if (std::strcmp(line, "quit") == 0) return Command::Quit;
        std::fprintf(stderr, "unknown command '%s'\n", line);
        return Command::Unknown;
    }

private:
    bool haveLine() const { return std::memchr(buffer_, '\n', used_) != nullptr; }

    char buffer_[128];
    size_t used_ = 0;
    bool closed_ = false;
};

// The engine reads "user.cfg" from its working folder at start-up: the check starts windowed.
bool writeSettings() {
    std::FILE* f = std::fopen("user.cfg", "w");
    if (!f) return false;
    const bool ok = std::fputs("fullscreen=0\n", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

int runChecks(Engine& e) {
    if (!e.getWindowHandle()) {
        std::fprintf(stderr, "the engine made no window\n");
        return 1;
    }
    e.showWindow();
    if (!showMode(e, false)) return 1;
    CommandReader commands;
    int idleMs = 0;
    for (;;) {
        const Command c = commands.next(kFrameMs);
        switch (c) {
            case Command::None:
                frame(e);
                idleMs += kFrameMs;
                if (idleMs > kIdleLimitMs) {
                    std::fprintf(stderr, "no command for %d ms; stopping\n", kIdleLimitMs);
                    return 1;
                }
                continue;
            case Command::Fullscreen:
            case Command::Windowed:
                if (!showMode(e, c == Command::Fullscreen)) return 1;
                idleMs = 0;
                continue;
            case Command::Quit:
                return 0;
            case Command::Unknown:
                return 1;
        }
    }
}

}  // namespace

int main() {
    // Full buffering would hold "ready" lines back from the script.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!writeSettings()) {
        std::fprintf(stderr, "cannot write user.cfg in the working folder\n");
        return 1;
    }
    if (!platform::startBackend("sdl")) {
        std::fprintf(stderr, "the sdl backend did not start\n");
        return 1;
    }
    int status = 0;
    {
        Engine engine;
        setEngine(&engine);
        engine.startup();
        status = runChecks(engine);
        engine.shutdown();
        setEngine(nullptr);
    }
    platform::stopBackend();
    return status;
}
