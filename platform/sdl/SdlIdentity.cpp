// The program's identity handed to SDL: hints for the window class and the application name, and
// the window icon from the pixels the program set.
#include "platform/sdl/SdlIdentity.h"

#include <cstdio>

#include "platform/AppIdentity.h"

namespace platform {

void applySdlIdentityHints() {
    const AppIdentity& id = appIdentity();
    // Hints at normal priority yield to the environment variables of the same names.
    if (!id.name.empty()) {
        // The sound server's list of streams and the session's screen-saver inhibitors.
        SDL_SetHint(SDL_HINT_APP_NAME, id.name.c_str());
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, id.name.c_str());
    }
    if (!id.windowClass.empty()) {
        // SDL 2 takes the X11 WM_CLASS (both halves) and the Wayland app id from these, read when
        // its video starts; without them it would take the program's file name.
        SDL_SetHint("SDL_VIDEO_X11_WMCLASS", id.windowClass.c_str());
        SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", id.windowClass.c_str());
    }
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
