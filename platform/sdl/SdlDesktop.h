// Whether a window manager looks after an SDL window: SDL's full screen is a request to one, and
// the answer changes as window managers come and go.
#pragma once

#include <SDL.h>

namespace platform {

// False only on an X server where no window manager announces itself (its check window named on
// the root window and naming itself); true under Wayland, whose compositor places every window,
// and whenever it cannot be told.
bool windowManagerRuns(SDL_Window* window);

// Says on the window itself that it is to be full screen, which a window manager reads when it takes
// a window into its care: one not yet shown (so that it shows full screen at once, not first at its
// own size), or one shown before the manager started. SDL only asks a manager that already has it.
void announceFullscreen(SDL_Window* window);

// Asks the X server to tell of a window manager that starts or ends; SDL then hands those reports
// over among its events. Nothing to watch on other systems.
void watchWindowManager(SDL_Window* window);
// True for an event after which a window manager may have started or ended, or taken the window
// into its care or let it go: the time to ask windowManagerRuns again.
bool windowManagerMayHaveChanged(const SDL_Event& event);

}  // namespace platform
