// SDL pointer source. SDL is one shared object in the process, so its mouse focus and its windows
// are the game's also when a library loaded into the game asks.
#include <SDL.h>

#include <cmath>

#include "platform/Pointer.h"
#include "platform/sdl/SdlWindowData.h"

namespace platform {
namespace {

// The frame a window of the game shows, where its backend said; null for any other window.
const SdlFrameSize* frameOf(SDL_Window* window) {
    const auto* frame = static_cast<const SdlFrameSize*>(SDL_GetWindowData(window, kSdlFrameSizeData));
    return frame && frame->width > 0 && frame->height > 0 ? frame : nullptr;
}

class SdlPointerSource : public PointerSource {
public:
    const char* name() const override { return "sdl"; }

    bool windowUnderPointer(PointerOver* out) override {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
        // SDL's mouse focus is the window of the process that the mouse is over: it is lost when the
        // mouse leaves it or another program's window covers the point.
        SDL_Window* focus = SDL_GetMouseFocus();
        HWND hwnd = focus ? static_cast<HWND>(SDL_GetWindowData(focus, kSdlWindowHandleData)) : nullptr;
        if (!hwnd) return true;
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetMouseState(&x, &y);
        float lx = static_cast<float>(x), ly = static_cast<float>(y);
        // The client area is the frame's, whatever the window's size: the renderer's logical size
        // where a renderer presents, else the frame the window shows, fitted as it is drawn.
        if (SDL_Renderer* renderer = SDL_GetRenderer(focus)) {
            SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
            SDL_RenderGetLogicalSize(renderer, &width, &height);
        } else if (const SdlFrameSize* frame = frameOf(focus)) {
            const POINT p = windowPointToFrame(focus, *frame, x, y);
            lx = static_cast<float>(p.x);
            ly = static_cast<float>(p.y);
            width = frame->width;
            height = frame->height;
        }
        if (width <= 0 || height <= 0) SDL_GetWindowSize(focus, &width, &height);
        out->window = hwnd;
        out->client = POINT{static_cast<LONG>(std::floor(lx)), static_cast<LONG>(std::floor(ly))};
        out->clientRect = RECT{0, 0, width, height};
        return true;
    }

    bool warpPointer(HWND window, int x, int y) override {
        if (!window || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
        SDL_Window* focus = SDL_GetMouseFocus();
        if (!focus || SDL_GetWindowData(focus, kSdlWindowHandleData) != window) return false;
        int wx = x, wy = y;
        if (SDL_Renderer* renderer = SDL_GetRenderer(focus)) {
            SDL_RenderLogicalToWindow(renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
        } else if (const SdlFrameSize* frame = frameOf(focus)) {
            const POINT p = framePointToWindow(focus, *frame, x, y);
            wx = p.x;
            wy = p.y;
        }
        SDL_WarpMouseInWindow(focus, wx, wy);
        return true;
    }

    void setSystemCursorVisible(bool visible) override {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
};

}  // namespace

std::unique_ptr<PointerSource> createSdlPointerSource() { return std::make_unique<SdlPointerSource>(); }

}  // namespace platform
