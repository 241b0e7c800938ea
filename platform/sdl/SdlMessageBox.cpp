// The message box on a thread of its own, and its process ended on a stop signal.
#include "platform/sdl/SdlMessageBox.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/process/StopSignals.h"

namespace platform {
namespace {

// Ends the processes that the thread `tid` of this process started (the box SDL forked). The
// box's process holds nothing of the game's: ending it outright loses nothing.
void endChildrenOf(pid_t tid) {
    if (tid <= 0) return;
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/children";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return;
    long pid = 0;
    while (std::fscanf(f, "%ld", &pid) == 1)
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    std::fclose(f);
}

}  // namespace

BoxOutcome showMessageBoxUnlessStopped(const SDL_MessageBoxData& data, int* hit) {
    int done[2];
    if (::pipe2(done, O_CLOEXEC) != 0) return SDL_ShowMessageBox(&data, hit) == 0 ? BoxOutcome::Answered : BoxOutcome::Failed;
    // The stop signals are held back from here on but for the waits below, so that they reach
    // this thread there and nowhere else: the box's thread (and SDL's process) starts with them held.
    sigset_t stops, previous;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    std::atomic<pid_t> boxThread{0};
    int result = -1;
    int answer = 0;
    bool stopped = stopSignalled();
    if (!stopped) {
        std::thread box([&] {
            boxThread.store(static_cast<pid_t>(::syscall(SYS_gettid)));
            result = SDL_ShowMessageBox(&data, &answer);
            const char end = 1;
            while (::write(done[1], &end, 1) < 0 && errno == EINTR) {
            }
        });
        // Until the box answers. A stop signal that reaches this thread cuts the wait short; one
        // that another thread took (any thread that does not hold the signals back may be handed
        // a process's signal) is seen within a tenth of a second. After a stop the box's process is
        // ended, again every tenth of a second in case SDL had not yet started it at the first try.
        for (;;) {
            pollfd ready{done[0], POLLIN, 0};
            const timespec retry{0, 100 * 1000 * 1000};
            if (::ppoll(&ready, 1, &retry, &previous) > 0) break;
            if (!stopped && !stopSignalled()) continue;
            stopped = true;
            endChildrenOf(boxThread.load());
        }
        box.join();
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(done[0]);
    ::close(done[1]);
    if (stopped) return BoxOutcome::Stopped;
    if (result != 0) return BoxOutcome::Failed;
    *hit = answer;
    return BoxOutcome::Answered;
}

}  // namespace platform
