// The rule that decides whether SDL's full screen is asked for.
#include "platform/sdl/DesktopRule.h"

namespace platform {

bool windowManagerLooksAfter(DesktopSystem system, WindowManagerAnswer x11) {
    if (system != DesktopSystem::X11) return true;
    return x11 != WindowManagerAnswer::Absent;
}

}  // namespace platform
