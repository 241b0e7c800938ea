// The program's identity handed to SDL: the names the window system and the sound server list it
// by, and the icon of each window.
#pragma once

#include <SDL.h>

namespace platform {

// Before SDL's video or audio starts, which is when SDL reads them. A player's own SDL variables
// of the same names still win.
void applySdlIdentityHints();
// The identity's icon on the window; nothing when there is none.
void setSdlWindowIcon(SDL_Window* window);

}  // namespace platform
