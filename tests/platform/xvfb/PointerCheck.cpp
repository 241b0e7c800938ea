// Drives the SDL pointer source for pointer_check.sh, which moves the mouse of the X server it runs
// on. Shows a 320 x 240 window titled "pointer check", says "ready", then answers each "check" read
// from standard input with what the source says lies under the mouse:
// "over <self|other|none> <x> <y> <width> <height>" ("unknown" when the source cannot tell), and
// each "warp <x> <y>" with "warped" or "not warped" after asking the source to move the mouse there.
// Exits 0 after "quit" or the end of input, 1 when the window cannot be shown.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "platform/Window.h"

namespace {

// Takes in what the display system sent for a while, as a game's loop does between frames.
void pump(HWND window, const std::vector<uint32_t>& frame) {
    for (int i = 0; i < 15; ++i) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, true)) DispatchMessage(&msg);
        PresentFrame(window, frame.data(), 320, 240, 320 * 4);
        Sleep(20);
    }
}

}  // namespace

int main() {
    if (!platform::startBackend("sdl")) return 1;
    platform::WindowDesc desc;
    desc.title = "pointer check";
    desc.clientWidth = 320;
    desc.clientHeight = 240;
    HWND window = CreateGameWindow(desc);
    if (!window) return 1;
    ShowWindow(window, true);
    const std::vector<uint32_t> frame(320 * 240, 0xFF3060C0u);
    pump(window, frame);
    if (!platform::startPointerSource("sdl")) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "quit", 4) == 0) break;
        int wx = 0, wy = 0;
        if (std::sscanf(line, "warp %d %d", &wx, &wy) == 2) {
            pump(window, frame);
            const bool warped = platform::currentPointerSource()->warpPointer(window, wx, wy);
            pump(window, frame);
            std::printf("%s\n", warped ? "warped" : "not warped");
            std::fflush(stdout);
            continue;
        }
        pump(window, frame);
        platform::PointerOver over;
        if (!GetWindowUnderCursor(&over)) {
            std::printf("unknown\n");
        } else {
            const char* which = over.window == window ? "self" : over.window ? "other" : "none";
            std::printf("over %s %d %d %d %d\n", which, static_cast<int>(over.client.x),
                        static_cast<int>(over.client.y), static_cast<int>(over.clientRect.right),
                        static_cast<int>(over.clientRect.bottom));
        }
        std::fflush(stdout);
    }
    platform::stopPointerSource();
    DestroyWindow(window);
    platform::stopBackend();
    return 0;
}
