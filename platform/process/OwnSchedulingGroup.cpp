// The worker's process shares the game's memory, open files and folders (clone with CLONE_VM,
// without CLONE_THREAD), and is started from a thread that then only stands in for it. The process
// runs on the standing thread's thread-local state (its errno, its allocator cache), which is why
// that thread holds every signal and waits in bare system calls until the process has gone:
// nothing touches that state twice at once. Jobs come over a small ring the game's side fills
// under a lock the process never takes, so a process killed at any point holds nothing the game
// waits for.
#include "platform/process/OwnSchedulingGroup.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <mutex>
#include <thread>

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
// Jobs that may wait at once.
constexpr uint64_t kSlots = 8;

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

}  // namespace

struct OwnGroupWorker::Shared {
    Shared() { sem_init(&posted, 0, 0); }
    ~Shared() { sem_destroy(&posted); }

    // The game's side: posters take the lock among themselves; the process never does.
    std::mutex posting;
    bool gone = false;
    std::function<void()> jobs[kSlots], abandons[kSlots];
    std::atomic<uint64_t> head{0};
    // The process's side: jobs ended (and their slots emptied).
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopping{false};
    sem_t posted;

    pid_t game = 0;
    void* stack = nullptr;
    std::atomic<pid_t> process{0};
    // What the start came to: INT_MIN until known, then the process's id or 0 (a thread instead).
    std::atomic<int> started{INT_MIN};
    // Set by the kernel to the process's id and cleared (with a wake) when the process has gone.
    alignas(4) volatile pid_t alive = 0;
};

namespace {

using Shared = OwnGroupWorker::Shared;

void work(Shared& s) {
    for (uint64_t next = s.done.load(std::memory_order_relaxed);; ++next) {
        while (s.head.load(std::memory_order_acquire) == next) {
            if (s.stopping.load(std::memory_order_acquire)) return;
            while (sem_wait(&s.posted) != 0 && errno == EINTR) {
            }
        }
        const uint64_t slot = next % kSlots;
        s.jobs[slot]();
        // Emptied here, so what a job holds is let go of where it ran.
        s.jobs[slot] = nullptr;
        s.abandons[slot] = nullptr;
        s.done.store(next + 1, std::memory_order_release);
    }
}

int runProcess(void* argument) {
    Shared& s = *static_cast<Shared*>(argument);
    StackSwitch onOwnStack(s.stack, kStackBytes);
    // Ended with the thread that stands for it, which goes only after it or with the game.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != s.game) return 0;
    setsid();
    work(s);
    return 0;
}

void announce(Shared& s, int started) {
    s.started.store(started, std::memory_order_release);
    bareFutex(&s.started, FUTEX_WAKE_PRIVATE, INT_MAX);
}

void standIn(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    // Held from here on: a handler run on this thread would use the state the process runs on.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    pid_t pid = -1;
    if (stack != MAP_FAILED) {
        mprotect(stack, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);
        s.stack = stack;
        pid = clone(&runProcess, static_cast<char*>(stack) + kStackBytes,
                    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID |
                        SIGCHLD,
                    &s, &s.alive, nullptr, &s.alive);
    }
    if (pid <= 0) {
        if (stack != MAP_FAILED) munmap(stack, kStackBytes);
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        announce(s, 0);
        work(s);
        return;
    }
    s.process.store(pid, std::memory_order_relaxed);
    // From here until the process has gone, bare system calls only.
    announce(s, pid);
    for (pid_t seen = s.alive; seen != 0; seen = s.alive) bareFutex(const_cast<pid_t*>(&s.alive), FUTEX_WAIT, seen);
    waitpid(pid, nullptr, __WALL);
    munmap(stack, kStackBytes);
    s.process.store(0, std::memory_order_relaxed);
    // Every job it never ended, in order; later ones are abandoned as they come.
    std::lock_guard<std::mutex> hold(s.posting);
    s.gone = true;
    const uint64_t head = s.head.load(std::memory_order_relaxed);
    for (uint64_t i = s.done.load(std::memory_order_acquire); i < head; ++i) {
        const uint64_t slot = i % kSlots;
        if (s.abandons[slot]) s.abandons[slot]();
        s.jobs[slot] = nullptr;
        s.abandons[slot] = nullptr;
    }
}

}  // namespace

OwnGroupWorker::OwnGroupWorker() : shared_(std::make_shared<Shared>()) {
    shared_->game = getpid();
    std::thread(&standIn, shared_).detach();
    while (shared_->started.load(std::memory_order_acquire) == INT_MIN)
        syscall(SYS_futex, &shared_->started, FUTEX_WAIT_PRIVATE, INT_MIN, nullptr, nullptr, 0);
}

OwnGroupWorker::~OwnGroupWorker() {
    shared_->stopping.store(true, std::memory_order_release);
    sem_post(&shared_->posted);
}

void OwnGroupWorker::post(std::function<void()> job, std::function<void()> abandoned) {
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> hold(s.posting);
        const uint64_t head = s.head.load(std::memory_order_relaxed);
        if (!s.gone && head - s.done.load(std::memory_order_acquire) < kSlots) {
            s.jobs[head % kSlots] = std::move(job);
            s.abandons[head % kSlots] = std::move(abandoned);
            s.head.store(head + 1, std::memory_order_release);
            sem_post(&s.posted);
            return;
        }
    }
    if (abandoned) abandoned();
}

pid_t OwnGroupWorker::process() const { return shared_->process.load(std::memory_order_relaxed); }

}  // namespace platform
