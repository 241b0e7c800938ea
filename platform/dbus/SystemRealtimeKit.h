// The system's real-time service on the system bus, through libdbus bound at run time.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/RealtimeKit.h"

namespace platform {

// A private connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS where set, else the system's
// socket); null, with the reason in `why`, when libdbus or the bus is missing.
std::unique_ptr<RealtimeKitBus> connectSystemRealtimeKit(std::string* why);

// A ThreadRaise: the calling thread made real-time at `priority` by the service on the system bus.
bool raiseThroughSystemRealtimeKit(int priority, std::string& how);

}  // namespace platform
