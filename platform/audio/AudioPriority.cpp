// The audio threads' priority: SCHED_RR directly (privileged or with an RLIMIT_RTPRIO), the
// caller's service, then a nice value and a short slice, each tried once when the thread starts;
// the priority is one under the sound server's, which must run before the threads that feed it.
#include "platform/audio/AudioPriority.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// The usual sound server's own real-time priority, for a server this process cannot see.
constexpr int kUsualServerPriority = 5;
// The nice value wanted where real time is refused: the one desktops give audio threads.
constexpr int kWantedNice = -11;
// Sound servers' process names.
constexpr const char* kServerNames[] = {"pulseaudio", "pipewire", "pipewire-pulse"};

pid_t threadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The real-time priority in a task's stat line (0 under normal scheduling); -1 when unreadable.
int statRealTimePriority(const std::string& stat) {
    // The name in parentheses may hold spaces; fields count on from its closing one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // rt_priority is field 40 of the line, the 38th after the name.
    for (int i = 3; i <= 40; ++i)
        if (!(fields >> field)) return -1;
    return std::atoi(field.c_str());
}

bool directRealTime(int priority) {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && geteuid() != 0)
        priority = std::min<int>(priority, static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 99)));
    if (priority < 1) return false;
    sched_param param{};
    param.sched_priority = priority;
    // Reset on fork: a program the game starts (a browser) runs at normal priority.
    return sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

bool lowerNice() {
    // RLIMIT_NICE allows nice values down to 20 - its limit; CAP_SYS_NICE allows any.
    rlimit limit{};
    const int floor = getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40))
                          : -20;
    const pid_t tid = threadId();
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    for (int nice : {kWantedNice, floor}) {
        if (nice < kWantedNice || nice >= now) continue;
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) return true;
    }
    return false;
}

// The kernel's sched_attr (sched_setattr(2)); glibc has no wrapper.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};

}  // namespace

bool askShortSlice() {
    // Under normal scheduling a thread's runtime is its slice (Linux 6.12 on); older kernels take
    // the call and ignore it, so the slice is read back.
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    errno = 0;
    attr.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId()));
    attr.runtime = static_cast<uint64_t>(kAudioSliceMicros) * 1000u;
    if (::syscall(SYS_sched_setattr, 0, &attr, 0) != 0) return false;
    SchedAttr back{};
    if (::syscall(SYS_sched_getattr, 0, &back, sizeof back, 0) != 0) return false;
    return back.runtime == attr.runtime;
}

bool runAsBackground() {
    sched_param param{};
    return pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
}

std::string ThreadPriority::describe() const {
    std::string text = realTime   ? "real-time priority " + std::to_string(priority)
                       : nice < 0 ? "nice " + std::to_string(nice)
                                  : std::string("normal priority");
    if (!realTime && sliceMicros > 0) text += ", a " + std::to_string(sliceMicros) + " us slice";
    if (!how.empty()) text += " (" + how + ")";
    return text;
}

ThreadPriority currentThreadPriority() {
    ThreadPriority got;
    const int policy = sched_getscheduler(0);
    if (policy < 0) return got;
    got.known = true;
    // A thread a real-time service raised is reset on fork; the flag rides on the policy.
    const int plain = policy & ~SCHED_RESET_ON_FORK;
    got.realTime = plain == SCHED_RR || plain == SCHED_FIFO;
    sched_param param{};
    if (got.realTime && sched_getparam(0, &param) == 0) got.priority = param.sched_priority;
    errno = 0;
    got.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId()));
    return got;
}

int soundServerPriority(const char* procRoot) {
    DIR* proc = opendir(procRoot);
    if (!proc) return -1;
    int found = -1;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string process = std::string(procRoot) + "/" + e->d_name;
        const std::string comm = readLine(process + "/comm");
        if (std::none_of(std::begin(kServerNames), std::end(kServerNames),
                         [&](const char* name) { return comm == name; }))
            continue;
        found = std::max(found, 0);
        DIR* tasks = opendir((process + "/task").c_str());
        if (!tasks) continue;
        while (dirent* t = readdir(tasks)) {
            if (t->d_name[0] < '0' || t->d_name[0] > '9') continue;
            found = std::max(found, statRealTimePriority(readLine(process + "/task/" + t->d_name + "/stat")));
        }
        closedir(tasks);
    }
    closedir(proc);
    return found;
}

int audioRealTimePriority(int serverPriority, int most) {
    const int server = serverPriority < 0 ? kUsualServerPriority : serverPriority;
    const int wanted = std::min(server - 1, most);
    return wanted >= 1 ? wanted : 0;
}

ThreadPriority raiseAudioThread(ThreadRaise viaService) {
    const int priority = audioRealTimePriority(soundServerPriority("/proc"), sched_get_priority_max(SCHED_RR));
    std::string how;
    if (priority >= 1) {
        if (directRealTime(priority))
            how = "the process's own allowance";
        else if (viaService && !viaService(priority, how))
            how.clear();
    }
    ThreadPriority got = currentThreadPriority();
    if (!got.realTime && lowerNice()) {
        how = "the process's own allowance";
        got = currentThreadPriority();
    }
    got.how = got.realTime || got.nice < 0 ? how : std::string();
    if (!got.realTime && askShortSlice()) got.sliceMicros = kAudioSliceMicros;
    return got;
}

}  // namespace platform
