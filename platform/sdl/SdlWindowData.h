// What an SDL window carries for every module of the process: the handle of the registry record
// that made it, so that a module with another registry can name the window under the mouse, and
// the size of the frame it shows, so that the pointer maps to the frame where no renderer maps it.
#pragma once

#include <SDL.h>

#include "platform/WindowFit.h"

namespace platform {

constexpr const char* kSdlWindowHandleData = "pelmo.hwnd";
constexpr const char* kSdlFrameSizeData = "pelmo.frame";

struct SdlFrameSize {
    int width = 0;
    int height = 0;
};

// Window pixels to the frame's, and a frame pixel's middle to the window's, where no renderer maps
// them: the frame fitted to the window's size as it is drawn there.
inline POINT windowPointToFrame(SDL_Window* window, const SdlFrameSize& frame, int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    return windowToFrame(fitFrame(ww, wh, frame.width, frame.height), x, y);
}
inline POINT framePointToWindow(SDL_Window* window, const SdlFrameSize& frame, int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    return frameToWindow(fitFrame(ww, wh, frame.width, frame.height), x, y);
}

}  // namespace platform
