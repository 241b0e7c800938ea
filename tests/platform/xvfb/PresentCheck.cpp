// Drives frame presentation for present_check.sh, which compares what the X server shows with the
// frame presented. Shows a 320 x 240 window titled "present check", says "ready", then answers
// each command read from standard input once the frame is on screen and written to expect.ppm:
// "frame <n>" presents picture n (each differs from the one before in a few rows or pixels),
// "again" presents the same frame for a while, "hide" hides and shows the window again (the X
// server then has to be sent the picture anew). Answers "shown <command>". Exits 0 after "quit".
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

// Picture 0 is a gradient; each later one changes a band, a corner block or single pixels of the one before.
void drawPicture(std::vector<uint32_t>& f, int n) {
    if (n == 0) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                f[y * kW + x] = 0xFF000000u | static_cast<uint32_t>(x * 255 / kW) << 16 |
                                static_cast<uint32_t>(y * 255 / kH) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
        return;
    }
    const uint32_t colour = 0xFF000000u | (0x402010u * static_cast<uint32_t>(n));
    switch (n % 3) {
    case 1:
        for (int y = 100; y < 120; ++y)
            for (int x = 0; x < kW; ++x) f[y * kW + x] = colour ^ static_cast<uint32_t>(x);
        break;
    case 2:
        for (int y = 200; y < kH; ++y)
            for (int x = 0; x < 40; ++x) f[y * kW + x] = colour;
        f[3 * kW + 317] = 0xFFFFFFFFu;
        break;
    default:
        f[0] = colour;
        f[kH * kW - 1] = ~colour | 0xFF000000u;
        f[120 * kW + 160] = 0xFF00FF00u;
        break;
    }
}

void pump(HWND window, const std::vector<uint32_t>& frame, int times) {
    for (int i = 0; i < times; ++i) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, true)) DispatchMessage(&msg);
        PresentFrame(window, frame.data(), kW, kH, kW * 4);
        Sleep(10);
    }
}

bool writeExpected(const std::vector<uint32_t>& f) {
    std::FILE* out = std::fopen("expect.ppm", "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", kW, kH);
    for (uint32_t p : f) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main() {
    if (!platform::startBackend("sdl")) return 1;
    platform::WindowDesc desc;
    desc.title = "present check";
    desc.clientWidth = kW;
    desc.clientHeight = kH;
    HWND window = CreateGameWindow(desc);
    if (!window) return 1;
    ShowWindow(window, true);
    std::vector<uint32_t> frame(kW * kH);
    drawPicture(frame, 0);
    pump(window, frame, 20);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\n")] = 0;
        if (std::strcmp(line, "quit") == 0) break;
        int n = 0;
        if (std::sscanf(line, "frame %d", &n) == 1) {
            drawPicture(frame, n);
            pump(window, frame, 3);
        } else if (std::strcmp(line, "again") == 0) {
            pump(window, frame, 10);
        } else if (std::strcmp(line, "hide") == 0) {
            ShowWindow(window, false);
            pump(window, frame, 5);
            ShowWindow(window, true);
            pump(window, frame, 10);
        }
        if (!writeExpected(frame)) return 1;
        std::printf("shown %s\n", line);
        std::fflush(stdout);
    }
    DestroyWindow(window);
    platform::stopBackend();
    return 0;
}
