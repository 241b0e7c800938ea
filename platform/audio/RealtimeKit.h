// Asking a desktop's real-time service (the system's, on the system bus, or a sandbox's portal on
// the session bus: both grant real-time priority to threads of processes that may not take it
// themselves, with the same calls and limits) for a thread's priority.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The service's calls, on whatever bus carries them (the system bus, or a test's stand-in).
class RealtimeKitBus {
public:
    virtual ~RealtimeKitBus() = default;
    // One of the service's integer properties ("MaxRealtimePriority", "MinNiceLevel",
    // "RTTimeUSecMax"); false when it does not answer.
    virtual bool property(const char* name, int64_t& value) = 0;
    // Real-time `priority` (SCHED_RR, reset on fork) for thread `tid` of this process; false with
    // the service's reason in `why` when it refuses.
    virtual bool makeThreadRealtime(uint64_t tid, uint32_t priority, std::string& why) = 0;
    // A nice value for thread `tid`; false with the reason when refused.
    virtual bool makeThreadHighPriority(uint64_t tid, int32_t nice, std::string& why) = 0;
    // Who grants, as a player reads it ("the system's real-time service").
    virtual const char* grantor() const { return "the system's real-time service"; }
};

// The system service's name on the bus, its object and interface.
constexpr const char* kRealtimeKitService = "org.freedesktop.RealtimeKit1";
constexpr const char* kRealtimeKitPath = "/org/freedesktop/RealtimeKit1";
// The sandbox's portal: its name on the session bus, its object, and the interface that forwards to
// the system service for a sandboxed program (the thread named by the sandbox's own ids).
constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalRealtime = "org.freedesktop.portal.Realtime";
// The bus's error for a call left unanswered, which a bus names at the start of its reason.
constexpr const char* kNoReply = "org.freedesktop.DBus.Error.NoReply";

// Asks `bus` for real-time `priority` (lowered to the service's most) for thread `tid`, and where
// it refuses, for the nice value desktops give audio threads (raised to the service's least); a
// real-time request left unanswered is not followed by the nice one, which would undo a late grant.
// The service grants real time only to a process whose RLIMIT_RTTIME is within its own limit, so
// `setRunTimeLimit` (setrlimit, or a test's stand-in) is handed the service's limit first.
// True when either was granted; `how` names what was granted, `why` the refusal.
bool askRealtimeKit(RealtimeKitBus& bus, uint64_t tid, int priority, bool (*setRunTimeLimit)(uint64_t micros),
                    std::string& how, std::string& why);

// Sets this process's RLIMIT_RTTIME (soft and hard) to `micros`, or leaves a lower one as it is.
bool setProcessRunTimeLimit(uint64_t micros);

}  // namespace platform
