// An SDL message box that a stop signal can end: the run is not held by a box nobody will answer.
#pragma once

#include <SDL.h>

namespace platform {

enum class BoxOutcome { Answered, Failed, Stopped };

// Shows the box and waits for its answer (the button's id in `hit`) or for a stop signal,
// whichever comes first; on a stop the box is taken down. SDL shows the box from a process of its
// own and waits for it without regard to signals, so the box is shown from a thread of its own
// while this one waits.
BoxOutcome showMessageBoxUnlessStopped(const SDL_MessageBoxData& data, int* hit);

}  // namespace platform
