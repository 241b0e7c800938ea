// A fresh process for the tests of what is read from the environment once per process:
//   marks_child startup [N]  marks 'M', then (with N) opens a pipe at descriptor N, marks 'A' and
//                            'F'; exit 3 when a mark reached that pipe, 4 when a SIGPIPE is left
//                            pending, 0 otherwise.
//   marks_child trace        writes one trace mark.
//   marks_child stop         marks the start and the end of a shutdown; exit 5 when the marks'
//                            descriptor is still open after the end.
//   marks_child locate NAME  prints the file the loader would map for the library NAME.
//   marks_child bind NAME    opens the library NAME and prints "bound <file>", or why it could not.
//   marks_child blind [DIR]  hides /proc from itself, moves to DIR (when given) and prints the file
//                            it finds it runs; exit 6 when /proc cannot be hidden.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/StartupMarks.h"
#include "platform/libs/SystemLibrary.h"
#include "platform/process/TraceMarks.h"
#include "platform/files/UserFolders.h"

namespace {

int startup(int reopenAt) {
    platform::startupMark('M');
    int reader = -1;
    if (reopenAt > 2) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0 || ::dup2(ends[1], reopenAt) != reopenAt) return 2;
        ::close(ends[1]);
        reader = ends[0];
    }
    platform::startupMark('A');
    platform::startupMark('F');
    if (reader >= 0) {
        ::close(reopenAt);
        char c;
        if (::read(reader, &c, 1) > 0) return 3;
    }
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1 ? 4 : 0;
}

// A container or sandbox that mounts no /proc, for this process alone: its own mount namespace
// (made private first, so nothing reaches the machine's) with an empty folder over /proc.
bool hideProc() {
    if (::unshare(CLONE_NEWNS) != 0 && (errno != EPERM || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") == 0;
}

int blind(const char* folder) {
    if (!hideProc()) return 6;
    if (folder && ::chdir(folder) != 0) return 7;
    std::printf("%s\n", platform::programFile().c_str());
    std::fflush(stdout);
    // The leak check at the exit reads /proc, which is hidden now.
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "startup") == 0) return startup(argc >= 3 ? std::atoi(argv[2]) : -1);
    if (argc >= 2 && std::strcmp(argv[1], "stop") == 0) {
        platform::stopMark();
        platform::endMark();
        // Later marks of either kind go nowhere.
        platform::stopMark();
        platform::endMark();
        return ::fcntl(900, F_GETFD) >= 0 ? 5 : 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "trace") == 0) {
        platform::traceMark("probe", 7);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "locate") == 0) {
        std::printf("%s\n", platform::locateSystemLibrary(argv[2]).c_str());
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "bind") == 0) {
        std::string why;
        void* handle = platform::openSystemLibrary(argv[2], &why);
        if (handle) std::printf("bound %s\n", platform::locateSystemLibrary(argv[2]).c_str());
        else std::printf("%s\n", why.c_str());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "blind") == 0) return blind(argc >= 3 ? argv[2] : nullptr);
    return 1;
}
