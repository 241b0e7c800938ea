// The program's identity handed to SDL: the application name as hints, the window class through
// the environment SDL reads it from, and the window icon from the pixels the program set.
#include "platform/sdl/SdlIdentity.h"

#include <cstdio>

#include "platform/AppIdentity.h"
#include "platform/OwnEnvironment.h"

namespace platform {

void applySdlAppNameHints() {
    const AppIdentity& id = appIdentity();
    if (id.name.empty()) return;
    // The sound server's list of clients and of their streams (whose name SDL would otherwise
    // leave as "Audio Stream"), and the session's screen-saver inhibitors. Hints at normal
    // priority yield to environment variables of the same names.
    SDL_SetHint(SDL_HINT_APP_NAME, id.name.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, id.name.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, id.name.c_str());
}

void applySdlWindowClass() {
    const AppIdentity& id = appIdentity();
    if (id.windowClass.empty()) return;
    // SDL 2 takes the X11 WM_CLASS (both halves) and the Wayland app id from these variables when
    // its video starts, and (up to 2.26 at least) from the environment only, not from a hint;
    // without them it takes the program's file name. A variable the player set is kept; ours are
    // the program's own, and a program it starts (the browser) never takes the game's class.
    (void)setOwnVariable("SDL_VIDEO_X11_WMCLASS", id.windowClass.c_str(), true);
    (void)setOwnVariable("SDL_VIDEO_WAYLAND_WMCLASS", id.windowClass.c_str(), true);
}

void setSdlWindowIcon(SDL_Window* window) {
    const AppIdentity& id = appIdentity();
    if (!window || !id.icon || id.iconSide <= 0) return;
    // ARGB8888 is SDL's name for a 32-bit 0xAARRGGBB word; SDL copies the pixels, so the surface
    // only lends them.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(id.icon), id.iconSide, id.iconSide, 32,
                                           id.iconSide * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!picture) {
        std::fprintf(stderr, "platform: no window icon: %s\n", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, picture);
    SDL_FreeSurface(picture);
}

}  // namespace platform
