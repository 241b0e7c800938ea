// The start-up and stop marks: each descriptor is read from the environment once, and let go after
// its last mark so the watcher's pipe sees its end.
#include "platform/StartupMarks.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

// -2: not read yet; -1: none or closed.
std::atomic<int> g_fd{-2};

std::atomic<int> g_stopFd{-2};

int fdNamedBy(const char* variable) {
    const char* text = std::getenv(variable);
    char* end = nullptr;
    const long value = text && *text ? std::strtol(text, &end, 10) : -1;
    return end && *end == 0 && value > 2 && value < 1024 ? static_cast<int>(value) : -1;
}

int markFd() {
    int fd = g_fd.load(std::memory_order_relaxed);
    if (fd != -2) return fd;
    fd = fdNamedBy("PELMO_STARTUP_MARKS_FD");
    g_fd.store(fd, std::memory_order_relaxed);
    return fd;
}

}  // namespace

void startupMark(char mark) {
    const int fd = markFd();
    if (fd < 0) return;
    // A launcher that went away must not stop the game: a failed write is ignored.
    (void)!::write(fd, &mark, 1);
    if (mark == 'F') {
        ::close(fd);
        g_fd.store(-1, std::memory_order_relaxed);
    }
}

void stopMark() {
    int fd = g_stopFd.exchange(-1, std::memory_order_relaxed);
    if (fd == -2) fd = fdNamedBy("PELMO_STOP_MARK_FD");
    if (fd < 0) return;
    const char mark = 'S';
    (void)!::write(fd, &mark, 1);
    ::close(fd);
}

}  // namespace platform
