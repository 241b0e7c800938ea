// The program's identity handed to SDL: the names the window system and the sound server list it
// by, and the icon of each window.
#pragma once

#include <SDL.h>

namespace platform {

// The program's name for the sound server and the session, as SDL hints: before SDL's audio
// starts, which is when SDL reads them.
void applySdlAppNameHints();
// The window class, before SDL's video starts and while the process has a single thread (it goes
// into the environment, see the source). A player's own SDL variables of these names still win.
void applySdlWindowClass();
// The identity's icon on the window; nothing when there is none.
void setSdlWindowIcon(SDL_Window* window);

}  // namespace platform
