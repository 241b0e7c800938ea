// Who the program is to the desktop: the name its windows and sounds are listed by, the class a
// desktop entry matches its windows with, and the picture a window shows as its icon.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct AppIdentity {
    std::string name;         // shown by the sound server and the session (e.g. "Pelmo Glorpers")
    std::string windowClass;  // X11 WM_CLASS and Wayland app id: the desktop entry's StartupWMClass
    // Square icon, side x side pixels, each 0xAARRGGBB with straight alpha, rows top down; the
    // pixels are the caller's and must outlive every window (a program's static table does).
    const uint32_t* icon = nullptr;
    int iconSide = 0;
};

// Set before the backend starts: the SDL backend hands the name and class to SDL as it starts,
// and the icon to every window it makes. Empty fields leave SDL's own choices.
void setAppIdentity(const AppIdentity& identity);
const AppIdentity& appIdentity();

}  // namespace platform
