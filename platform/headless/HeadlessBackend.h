// The headless backend: windows in memory, the last presented frame kept for inspection, input
// only from messages that tests post.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Backend.h"

namespace platform {

class HeadlessBackend : public Backend {
public:
    // Stop signals reach headless windows through the portable pump, as they reach SDL ones.
    const char* name() const override { return "headless"; }
    bool hasDisplay() const override { return false; }
    bool createWindow(HWND hwnd, WindowState& state) override;
    void destroyWindow(HWND hwnd, WindowState& state) override;
    void pumpEvents() override;
    void showWindow(WindowState& state, bool show) override {}
    void setTitle(WindowState& state) override {}
    void resize(WindowState& state) override {}
    bool present(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes) override;
    // Copies the rows of the area alone onto the last frame (the whole frame after a size change).
    bool presentArea(WindowState& state, const uint32_t* pixels, int width, int height, int pitchBytes,
                     const RECT& area) override;
    bool setFullscreen(WindowState& state, bool fullscreen) override { return true; }
    void setSystemCursorVisible(bool visible) override { cursorVisible = visible; }
    bool mousePosition(WindowState& state, int* x, int* y) override;
    void warpMouse(WindowState& state, int x, int y) override;
    void raise(WindowState& state) override {}
    void minimize(WindowState& state) override {
        ++minimizes;
        minimizedNow = true;
    }
    bool minimized(const WindowState& state) const override { return minimizedNow; }
    int messageBox(const char* text, const char* caption, UINT type) override { return -1; }
    // No display unless a test gives one its sizes.
    bool usableDisplaySize(int* width, int* height) const override {
        return answerSize(usableWidth, usableHeight, width, height);
    }
    bool displaySize(int* width, int* height) const override {
        return answerSize(displayWidth, displayHeight, width, height);
    }

    // What tests look at and set.
    std::vector<uint32_t> lastFrame;
    int lastWidth = 0;
    int lastHeight = 0;
    int presents = 0;
    // Presents that vouched for a part of the frame (presentArea), and that part's last bounds.
    int areaPresents = 0;
    RECT lastArea{};
    int minimizes = 0;
    // Down, as the last minimise left it or a test puts it (a player's minimise through the desktop).
    bool minimizedNow = false;
    int mouseX = 0;
    int mouseY = 0;
    bool cursorVisible = true;
    int displayWidth = 0;
    int displayHeight = 0;
    int usableWidth = 0;
    int usableHeight = 0;
    // Called after each present, so a test can act on what a frame showed while a loop runs.
    std::function<void()> afterPresent;

private:
    static bool answerSize(int w, int h, int* width, int* height) {
        if (w <= 0 || h <= 0) return false;
        *width = w;
        *height = h;
        return true;
    }

    std::vector<HWND> windows_;
};

// The running headless backend, or null when another one runs.
HeadlessBackend* headlessBackend();

}  // namespace platform
