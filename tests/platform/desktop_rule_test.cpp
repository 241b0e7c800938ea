// When SDL's full screen is asked of the desktop: only an X server known to run no window manager
// keeps the engine's own corner window; every other desktop, and one that cannot be told, is asked.
#include <gtest/gtest.h>

#include "platform/sdl/DesktopRule.h"

using platform::DesktopSystem;
using platform::WindowManagerAnswer;

TEST(DesktopRule, FullScreenIsAskedForUnlessAnXServerRunsNoWindowManager) {
    struct Case {
        const char* name;
        DesktopSystem system;
        WindowManagerAnswer x11;
        bool asked;
    };
    const Case cases[] = {
        {"X11, a window manager runs", DesktopSystem::X11, WindowManagerAnswer::Runs, true},
        {"X11, none announces itself", DesktopSystem::X11, WindowManagerAnswer::Absent, false},
        {"X11, the server cannot be asked", DesktopSystem::X11, WindowManagerAnswer::CannotTell, true},
        // Wayland's compositor or the console's display: the X answer is never looked at.
        {"Wayland or KMS", DesktopSystem::Other, WindowManagerAnswer::CannotTell, true},
        {"another system, an X answer left over", DesktopSystem::Other, WindowManagerAnswer::Absent, true},
        {"the system unknown", DesktopSystem::Unknown, WindowManagerAnswer::CannotTell, true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::windowManagerLooksAfter(c.system, c.x11), c.asked) << c.name;
}
