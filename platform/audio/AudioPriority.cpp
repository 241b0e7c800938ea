// The mixing thread's priority: SCHED_RR directly (privileged or with an RLIMIT_RTPRIO), the
// caller's service, then a nice value, each tried once when the thread starts.
#include "platform/audio/AudioPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

// Real-time priority under the sound server's own threads (5 by default), above every ordinary
// program: what the mix needs is to run when woken, not to run before the server.
constexpr int kRealTimePriority = 4;
// The nice value wanted where real time is refused: the one desktops give audio threads.
constexpr int kWantedNice = -11;

bool realTime(std::string& how) {
    sched_param param{};
    param.sched_priority = std::max(kRealTimePriority, sched_get_priority_min(SCHED_RR));
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) != 0) return false;
    how = "real-time priority (SCHED_RR " + std::to_string(param.sched_priority) + ")";
    return true;
}

bool lowerNice(std::string& how) {
    // RLIMIT_NICE allows nice values down to 20 - its limit; CAP_SYS_NICE allows any.
    rlimit limit{};
    const int floor = getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40))
                          : -20;
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    for (int nice : {kWantedNice, floor}) {
        if (nice < kWantedNice || nice >= now) continue;
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) {
            how = "nice " + std::to_string(nice);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string raiseAudioThread(ThreadRaise viaService) {
    std::string how;
    if (realTime(how)) return how;
    if (viaService && viaService(how)) return how;
    if (lowerNice(how)) return how;
    return "normal priority";
}

}  // namespace platform
