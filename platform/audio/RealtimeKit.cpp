// The real-time service's request path: its limits read first, real time asked within them, a
// nice value where real time is refused.
#include "platform/audio/RealtimeKit.h"

#include <sys/resource.h>

#include <algorithm>

namespace platform {
namespace {

// The nice value desktops give audio threads.
constexpr int32_t kWantedNice = -11;

}  // namespace

bool setProcessRunTimeLimit(uint64_t micros) {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= micros && limit.rlim_cur <= micros) return true;
    // Both limits: the soft one alone past its time sends a signal that ends the process.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(micros);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool askRealtimeKit(RealtimeKitBus& bus, uint64_t tid, int priority, bool (*setRunTimeLimit)(uint64_t micros),
                    std::string& how, std::string& why) {
    int64_t most = 0;
    int64_t runTime = 0;
    if (bus.property("MaxRealtimePriority", most) && bus.property("RTTimeUSecMax", runTime) && most >= 1 &&
        runTime > 0) {
        const uint32_t asked = static_cast<uint32_t>(std::min<int64_t>(priority, most));
        if (asked >= 1 && setRunTimeLimit && setRunTimeLimit(static_cast<uint64_t>(runTime)) &&
            bus.makeThreadRealtime(tid, asked, why)) {
            how = std::string("granted by ") + bus.grantor();
            return true;
        }
        // No answer in time is no refusal: the grant may have come, and a nice value asked now
        // would take the real time away again.
        if (why.find(kNoReply) != std::string::npos) return false;
    } else if (why.empty()) {
        why = "the real-time service did not say its limits";
    }
    int64_t least = kWantedNice;
    if (!bus.property("MinNiceLevel", least)) least = kWantedNice;
    std::string refused;
    if (bus.makeThreadHighPriority(tid, static_cast<int32_t>(std::max<int64_t>(kWantedNice, least)), refused)) {
        how = std::string("granted by ") + bus.grantor();
        return true;
    }
    if (why.empty()) why = refused;
    return false;
}

}  // namespace platform
