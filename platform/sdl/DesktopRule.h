// Whether a window's full screen is asked of the desktop, from what the backend could learn of it;
// apart from SDL so the rule is tested on its own.
#pragma once

namespace platform {

// The system that shows SDL's window, as SDL names it.
enum class DesktopSystem { Unknown, X11, Other };

// What the X server said of a window manager: none announces itself, one does, or the server
// could not be asked.
enum class WindowManagerAnswer { Absent, Runs, CannotTell };

// False only on an X server where no window manager announces itself; true on every other system
// (a Wayland compositor or the console's display places every window itself) and whenever the
// desktop cannot be told.
bool windowManagerLooksAfter(DesktopSystem system, WindowManagerAnswer x11);

}  // namespace platform
