// A process that shares the game's memory, open files and folders (clone with CLONE_VM, without
// CLONE_THREAD), started from a thread that then only stands in for it. The process runs on the
// standing thread's thread-local state (its errno, its allocator cache), which is why that thread
// holds every signal and waits in bare system calls until the process has gone: nothing touches
// that state twice at once.
#include "platform/process/OwnSchedulingGroup.h"

#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMO_ADDRESS_SANITIZER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define PELMO_ADDRESS_SANITIZER 1
#endif
#ifdef PELMO_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {
namespace {

// The process's own stack, with a page below it that faults, as a thread's has.
constexpr size_t kStackBytes = size_t{2} << 20;

// A futex call straight to the kernel: glibc's wrapper writes errno, which is the process's now.
long bareFutex(void* word, int op, int value) {
    long result;
    register long timeout asm("r10") = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(static_cast<long>(SYS_futex)), "D"(word), "S"(static_cast<long>(op)),
                   "d"(static_cast<long>(value)), "r"(timeout)
                 : "rcx", "r11", "memory");
    return result;
}

struct Launch {
    std::function<void()> body;
    std::function<void()> afterwards;
    // The game's process, the one a task whose game ended first must not run for.
    pid_t game = 0;
    // What the start came to: INT_MIN until known, then the process's id or 0 (a thread instead).
    std::atomic<int> started{INT_MIN};
    void* stack = nullptr;
    // Set by the kernel to the process's id and cleared (with a wake) when the process has gone.
    alignas(4) volatile pid_t alive = 0;
};

// The address sanitizer keeps the stack of the thread whose state the process runs on: told of the
// process's own stack as of a fiber's, and of the thread's again before the process ends.
struct StackSwitch {
#ifdef PELMO_ADDRESS_SANITIZER
    StackSwitch(void* bottom, size_t size) {
        __sanitizer_start_switch_fiber(&threadFakeStack, bottom, size);
        __sanitizer_finish_switch_fiber(nullptr, &threadBottom, &threadSize);
    }
    ~StackSwitch() {
        __sanitizer_start_switch_fiber(nullptr, threadBottom, threadSize);
        __sanitizer_finish_switch_fiber(threadFakeStack, nullptr, nullptr);
    }
    void* threadFakeStack = nullptr;
    const void* threadBottom = nullptr;
    size_t threadSize = 0;
#else
    StackSwitch(void*, size_t) {}
#endif
};

int runLaunched(void* argument) {
    Launch& launch = *static_cast<Launch*>(argument);
    StackSwitch onOwnStack(launch.stack, kStackBytes);
    // Ended with the thread that stands for it, which goes only after it or with the game.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != launch.game) return 0;
    setsid();
    launch.body();
    return 0;
}

void announce(Launch& launch, int started) {
    launch.started.store(started, std::memory_order_release);
    bareFutex(&launch.started, FUTEX_WAKE_PRIVATE, INT_MAX);
}

void standIn(const std::shared_ptr<Launch>& shared) {
    Launch& launch = *shared;
    // Held from here on: a handler run on this thread would use the state the process runs on.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    pid_t pid = -1;
    if (stack != MAP_FAILED) {
        mprotect(stack, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);
        launch.stack = stack;
        pid = clone(&runLaunched, static_cast<char*>(stack) + kStackBytes,
                    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID |
                        SIGCHLD,
                    &launch, &launch.alive, nullptr, &launch.alive);
    }
    if (pid <= 0) {
        if (stack != MAP_FAILED) munmap(stack, kStackBytes);
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        announce(launch, 0);
        launch.body();
        if (launch.afterwards) launch.afterwards();
        return;
    }
    // From here until the process has gone, bare system calls only.
    announce(launch, pid);
    for (pid_t seen = launch.alive; seen != 0; seen = launch.alive) bareFutex(const_cast<pid_t*>(&launch.alive), FUTEX_WAIT, seen);
    waitpid(pid, nullptr, __WALL);
    munmap(stack, kStackBytes);
    if (launch.afterwards) launch.afterwards();
}

}  // namespace

OwnGroupTask startInOwnSchedulingGroup(std::function<void()> body, std::function<void()> afterwards) {
    auto launch = std::make_shared<Launch>();
    launch->body = std::move(body);
    launch->afterwards = std::move(afterwards);
    launch->game = getpid();
    OwnGroupTask task;
    task.thread = std::thread(&standIn, launch);
    int started = launch->started.load(std::memory_order_acquire);
    while (started == INT_MIN) {
        syscall(SYS_futex, &launch->started, FUTEX_WAIT_PRIVATE, INT_MIN, nullptr, nullptr, 0);
        started = launch->started.load(std::memory_order_acquire);
    }
    task.process = started;
    return task;
}

}  // namespace platform
