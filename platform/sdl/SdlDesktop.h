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

// Takes the window off the screen (X11: unmapped and withdrawn from the window manager) before it
// is destroyed. SDL's own destruction of a shown window first leaves full screen, waiting up to a
// tenth of a second for the window manager to resize the window, then hides it, waiting for the
// server to say it is unmapped, over some thirty round trips in all; each round trip waits for the
// game's turn on a busy machine. A window already unmapped skips both, and the player sees the
// window go at once. Full screen here is the desktop's own mode, so nothing is left to restore.
void withdrawBeforeDestroy(SDL_Window* window);

// False when the X server no longer has the window (another program destroyed it): SDL's hiding,
// on its way to the window's destruction, then waits without end for the server to say the window
// is unmapped (it reads the state of a window the server cannot find). True elsewhere.
bool windowStillOnServer(SDL_Window* window);

// X failures the game cannot go on from, answered without Xlib's exit(), whose teardown of the
// game's objects, on whichever thread met the failure and with threads still running, aborted the
// game. A display that goes away (the session ended, the X server killed) ends the game at once
// with a line on stderr: nothing of the connection is usable, and Xlib allows no way back to the
// game's loop, so what the game writes at its end is lost with it, as in a crash. A request the server refuses (the window destroyed by another program, say) is said
// once and asks the game to end in order, as a stop signal does, its settings written; where it
// names the game's window, SDL's endless waits on that window are ended too (it may be showing the
// window, or hiding it to make a renderer, when the window goes). Once per process; handlers set
// later for a while (a check that expects errors) put this one back.
void endInOrderOnXFailures(SDL_Window* window);

// After a renderer is made: SDL may have made the window anew for it, and the failures above are
// told which X window is the game's now.
void followGameWindow(SDL_Window* window);

// Asks the X server to tell of a window manager that starts or ends; SDL then hands those reports
// over among its events. Nothing to watch on other systems.
void watchWindowManager(SDL_Window* window);
// True for an event after which a window manager may have started or ended, or taken the window
// into its care or let it go: the time to ask windowManagerRuns again.
bool windowManagerMayHaveChanged(const SDL_Event& event);

}  // namespace platform
