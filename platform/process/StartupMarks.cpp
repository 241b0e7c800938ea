// The start-up and stop marks: each descriptor is read from the environment once, used only when it
// is a pipe, and let go after its last mark so the watcher's pipe sees its end.
#include "platform/process/StartupMarks.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

// -2: not read yet; -1: none or closed.
std::atomic<int> g_fd{-2};

std::atomic<int> g_stopFd{-2};

// A launcher hands down the writing end of a pipe (or a FIFO). Any other descriptor of that
// number is not the launcher's: one not open at the first mark would later be whatever the game
// opens next (its display connection), and a file or socket is not ours to write into.
bool isPipe(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

int fdNamedBy(const char* variable) {
    const char* text = std::getenv(variable);
    char* end = nullptr;
    const long value = text && *text ? std::strtol(text, &end, 10) : -1;
    const int fd = end && *end == 0 && value > 2 && value < 1024 ? static_cast<int>(value) : -1;
    return fd >= 0 && isPipe(fd) ? fd : -1;
}

int markFd() {
    int fd = g_fd.load(std::memory_order_relaxed);
    if (fd != -2) return fd;
    fd = fdNamedBy("PELMO_STARTUP_MARKS_FD");
    g_fd.store(fd, std::memory_order_relaxed);
    return fd;
}

// One byte down the pipe; a reader that has gone is no reason to end the game, so SIGPIPE is held
// back on this thread for the write and a signal it raised is taken back before it is let through.
// A reader that stopped reading is no reason to wait either: a pipe with no room drops the mark.
// The room is asked by poll rather than by a non-blocking descriptor, whose flag the launcher's
// copy of the descriptor would share.
void writeQuietly(int fd, char mark) {
    pollfd room{fd, POLLOUT, 0};
    int ready;
    while ((ready = ::poll(&room, 1, 0)) < 0 && errno == EINTR) {
    }
    // A reader that has gone shows as POLLERR: the write below then fails quietly with EPIPE.
    if (ready != 1 || !(room.revents & (POLLOUT | POLLERR))) return;
    sigset_t pipeOnly, previous, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigemptyset(&pending);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t written;
    do {
        written = ::write(fd, &mark, 1);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && !alreadyPending) {
        const timespec none{};
        while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void startupMark(char mark) {
    const int fd = markFd();
    if (fd < 0) return;
    // A launcher that went away must not stop the game: a failed write is ignored.
    writeQuietly(fd, mark);
    if (mark == 'F') {
        ::close(fd);
        g_fd.store(-1, std::memory_order_relaxed);
    }
}

namespace {

int stopMarkFd() {
    int fd = g_stopFd.load(std::memory_order_relaxed);
    if (fd != -2) return fd;
    fd = fdNamedBy("PELMO_STOP_MARK_FD");
    g_stopFd.store(fd, std::memory_order_relaxed);
    return fd;
}

}  // namespace

void stopMark() {
    const int fd = stopMarkFd();
    if (fd >= 0) writeQuietly(fd, 'S');
}

void endMark() {
    const int fd = stopMarkFd();
    if (fd < 0) return;
    g_stopFd.store(-1, std::memory_order_relaxed);
    writeQuietly(fd, 'X');
    ::close(fd);
}

}  // namespace platform
