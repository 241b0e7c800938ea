// Drives the SDL backend for click_check.sh, which resizes the window, switches it to full screen
// and back, and clicks in it through the X server. Runs a game's loop in a window titled "click
// check": every few milliseconds it takes in the window's messages and presents its frame, a dark
// field with a coloured block in each corner and a white button (where, the script computes from
// the frame's size). Between frames it answers each line read from standard input:
//   "frame <w> <h>"        makes the frame (and the window's client area) w x h; answers "frame w h"
//   "fullscreen <on|off>"  switches as the engine does on an Options change; answers "fullscreen ..."
//   "click <n>"            once the n-th left button release has arrived, answers
//                          "click <down x> <down y> <up x> <up y> pointer <x> <y> hit <0|1> presses <k>": where the
//                          press and release messages said they were, where the polled mouse position
//                          says the mouse is now, whether the press landed on the button, and how
//                          many presses have arrived in all
//   "quit"                 ends the program (exit status 0)
// "no click" answers a click that has not arrived after a long while.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

struct Frame {
    int width = 640;
    int height = 480;
    std::vector<uint32_t> pixels;
};

struct Clicks {
    int downs = 0;
    int ups = 0;
    POINT down{};
    POINT up{};
    bool downOnButton = false;
};

Frame g_frame;
Clicks g_clicks;

// The button's rectangle in frame pixels; click_check.sh computes the same from the frame's size.
RECT buttonRect(int width, int height) {
    const int left = width * 9 / 16;
    const int top = height * 5 / 8;
    return RECT{left, top, left + width / 8, top + height / 10};
}

void drawFrame(Frame& f) {
    f.pixels.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0xFF203040u);
    constexpr int kBlock = 32;
    const struct {
        int x, y;
        uint32_t colour;
    } corners[] = {{0, 0, 0xFFFF0000u},
                   {f.width - kBlock, 0, 0xFF00FF00u},
                   {0, f.height - kBlock, 0xFF0000FFu},
                   {f.width - kBlock, f.height - kBlock, 0xFFFFFF00u}};
    for (const auto& c : corners)
        for (int y = c.y; y < c.y + kBlock; ++y)
            for (int x = c.x; x < c.x + kBlock; ++x) f.pixels[static_cast<size_t>(y) * f.width + x] = c.colour;
    const RECT b = buttonRect(f.width, f.height);
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) f.pixels[static_cast<size_t>(y) * f.width + x] = 0xFFFFFFFFu;
}

POINT pointOf(LPARAM lParam) {
    return POINT{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        g_clicks.down = pointOf(lParam);
        const RECT b = buttonRect(g_frame.width, g_frame.height);
        g_clicks.downOnButton = g_clicks.down.x >= b.left && g_clicks.down.x < b.right && g_clicks.down.y >= b.top &&
                                g_clicks.down.y < b.bottom;
        ++g_clicks.downs;
        return 0;
    }
    if (message == WM_LBUTTONUP) {
        g_clicks.up = pointOf(lParam);
        ++g_clicks.ups;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// One turn of the loop: the window's messages, then the frame.
void frameTurn(HWND window) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, true)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PresentFrame(window, g_frame.pixels.data(), g_frame.width, g_frame.height, g_frame.width * 4);
}

// The engine's order of calls when the player switches full screen on or off.
void switchFullscreen(HWND window, bool on) {
    if (on) {
        SetWindowFrame(window, 0);
        MoveWindow(window, 0, 0);
        SetClientSize(window, g_frame.width, g_frame.height);
        ShowWindow(window, true);
        SetWindowFullscreen(window, true);
    } else {
        SetWindowFullscreen(window, false);
        SetWindowFrame(window, 2);
        SetClientSize(window, g_frame.width, g_frame.height);
        MoveWindow(window, 10, 10);
        ShowWindow(window, true);
        // The engine's video device lets go of full screen once more as it is made anew.
        SetWindowFullscreen(window, false);
    }
}

// The next whole line of standard input, without waiting for one (read bypasses stdio's buffer,
// so a line that arrived with another is never left unseen). False at the end of input.
bool nextLine(std::string& pending, std::string& line, bool& ended) {
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (ended || poll(&in, 1, 0) <= 0) return false;
        char chunk[256];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            ended = true;
            return false;
        }
        pending.append(chunk, static_cast<size_t>(got));
    }
}

void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Answers one command; false ends the program.
bool answer(HWND window, const std::string& line) {
    char buffer[160];
    int w = 0, h = 0, n = 0;
    char which[8] = {};
    if (line == "quit") return false;
    if (std::sscanf(line.c_str(), "frame %d %d", &w, &h) == 2 && w > 0 && h > 0) {
        g_frame.width = w;
        g_frame.height = h;
        drawFrame(g_frame);
        SetClientSize(window, w, h);
        std::snprintf(buffer, sizeof buffer, "frame %d %d", w, h);
        say(buffer);
    } else if (std::sscanf(line.c_str(), "fullscreen %7s", which) == 1) {
        switchFullscreen(window, std::strcmp(which, "on") == 0);
        std::snprintf(buffer, sizeof buffer, "fullscreen %s", which);
        say(buffer);
    } else if (std::sscanf(line.c_str(), "click %d", &n) == 1) {
        // The click went to the X server before the command was sent; it is in the queue or on its
        // way. A turn counts, not the clock: a busy machine only makes the turns slower.
        for (int turn = 0; g_clicks.ups < n && turn < 20000; ++turn) {
            frameTurn(window);
            Sleep(5);
        }
        if (g_clicks.ups < n) {
            say("no click");
            return true;
        }
        POINT pointer{};
        GetMousePos(window, &pointer);
        std::snprintf(buffer, sizeof buffer, "click %d %d %d %d pointer %d %d hit %d presses %d", static_cast<int>(g_clicks.down.x),
                      static_cast<int>(g_clicks.down.y), static_cast<int>(g_clicks.up.x),
                      static_cast<int>(g_clicks.up.y), static_cast<int>(pointer.x), static_cast<int>(pointer.y),
                      g_clicks.downOnButton ? 1 : 0, g_clicks.downs);
        say(buffer);
    } else {
        say("unknown command");
    }
    return true;
}

}  // namespace

int main() {
    if (!platform::startBackend("sdl")) return 1;
    platform::WindowDesc desc;
    desc.title = "click check";
    desc.clientWidth = g_frame.width;
    desc.clientHeight = g_frame.height;
    desc.proc = proc;
    HWND window = CreateGameWindow(desc);
    if (!window) return 1;
    drawFrame(g_frame);
    ShowWindow(window, true);
    for (int i = 0; i < 10; ++i) frameTurn(window);
    say("ready");
    std::string pending, line;
    bool running = true, ended = false;
    while (running && !ended) {
        frameTurn(window);
        if (nextLine(pending, line, ended))
            running = answer(window, line);
        else
            Sleep(5);
    }
    DestroyWindow(window);
    platform::stopBackend();
    return 0;
}
