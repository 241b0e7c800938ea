// Presenting the engine's frame in an SDL window by the cheapest path that never waits: a streaming
// texture on a renderer that draws on a graphics processor; where rendering happens on the
// processor anyway, our own shared-memory image on X11 (scaled by us for a larger window), else
// SDL's window surface or texture; only when the frame changed, and only what changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/sdl/FrameChanges.h"
#include "platform/x11/X11Present.h"

namespace platform {

struct SdlPresentation {
    SDL_Texture* texture = nullptr;
    int texWidth = 0;
    int texHeight = 0;
    SDL_Surface* surface = nullptr;  // the window surface last drawn on, never owned
    FrameChanges changes;
    bool softwareRendering = false;  // the renderer (or its OpenGL) draws on the processor
    bool throughSurface = false;     // the last frame went to the window surface
    bool waited = false;             // the last present waited for the vertical retrace
    bool surfaceRefused = false;     // SDL gave no window surface to draw on
    std::unique_ptr<X11Present> x11;  // our own present on X11, while it works
    bool x11Refused = false;          // not X11, or the server refused what ours needs
    bool windowLost = false;          // the server no longer has the window: nothing is presented
    bool owed = false;                // a frame was passed over and its changes are not yet shown
};

// Makes the window's renderer (vsync first, then any, then software) with its logical size; *vsync
// tells whether its present waits for the retrace (never on an off-screen driver).
SDL_Renderer* createSdlRenderer(SDL_Window* window, int width, int height, bool display, bool* vsync);

// True when the renderer draws on the processor: SDL's software renderer, or OpenGL through a
// software rasteriser (llvmpipe, softpipe), as on a virtual X display.
bool rendersInSoftware(SDL_Renderer* renderer);

// Shows the frame's changes since the last call; an unchanged frame sends nothing. The renderer is
// dropped while the window surface or our own X11 image is used and made again when the texture
// path is needed. On our X11 path a frame the server is not ready for is passed over, its changes
// kept for the next. With `area`, the caller vouches that nothing outside it changed since the last
// call, and only that part is compared. A frame passed over leaves `owed` set until a later present
// shows its changes: a caller whose frames stopped changing presents again (with an empty `area`)
// while it is set, or the last changes never reach the screen.
bool presentFrameChanges(SDL_Window* window, SDL_Renderer*& renderer, bool display, bool& vsync, SdlPresentation& p,
                         const uint32_t* pixels, int width, int height, int pitchBytes,
                         const ChangedRect* area = nullptr);

void releasePresentation(SdlPresentation& p);

}  // namespace platform
