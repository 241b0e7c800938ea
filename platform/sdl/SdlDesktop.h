// Whether a window manager looks after an SDL window: SDL's full screen is a request to one.
#pragma once

#include <SDL.h>

namespace platform {

// False only on an X server where no window manager announces itself (its check window named on
// the root window and naming itself); true under Wayland, whose compositor places every window,
// and whenever it cannot be told.
bool windowManagerRuns(SDL_Window* window);

}  // namespace platform
