// The desktop's real-time services, through libdbus bound at run time: the system's on the system
// bus, and the portal's on the session bus for a program that runs in a sandbox.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/RealtimeKit.h"

namespace platform {

// A private connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS where set, else the system's
// socket); null, with the reason in `why`, when libdbus or the bus is missing.
std::unique_ptr<RealtimeKitBus> connectSystemRealtimeKit(std::string* why);

// The portal's real-time interface on the session bus; null, with the reason, when it is missing.
std::unique_ptr<RealtimeKitBus> connectPortalRealtime(std::string* why);

// A ThreadRaise: the calling thread made real-time at `priority` by the service on the system bus.
bool raiseThroughSystemRealtimeKit(int priority, std::string& how);

enum class RealtimeService { system, portal };
// The service a program asks: the portal where it runs sandboxed (`root`, the file system's root as
// the program sees it, holds the sandbox's own /.flatpak-info), else the system's.
RealtimeService realtimeServiceFor(const std::string& root);

// A ThreadRaise: the calling thread made real-time at `priority` by the service realtimeServiceFor
// picks for this program.
bool raiseThroughDesktopRealtime(int priority, std::string& how);

}  // namespace platform
