// Runs code that removes files in a child process whose root is its scratch folder: a remover that
// climbs out of the folder it was given can then harm nothing but that folder, and the test sees
// the harm there at once instead of a time-out after it happened elsewhere.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

// What runConfined answers besides the child's own exit code.
constexpr int kNotConfined = 126;  // the child could not be confined and ran nothing
constexpr int kHarmSeen = 125;     // `intact` answered false while the child ran; the child was killed

// The child's exit code from `body` (run with `folder` as its root and working folder), or one of
// the codes above, or -1 when it could not be started. A child that is not allowed to change its
// root as it is takes a user namespace of its own, where it is. While the child runs, `intact`
// (when given) is asked again and again whether what must stay is still there: the first false
// ends the child, so a remover that climbs out and would go on for ever is caught by what it did.
inline int runConfined(const std::string& folder, const std::function<int()>& body,
                       const std::function<bool()>& intact = {}) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::chroot(folder.c_str()) != 0 && !(errno == EPERM && ::unshare(CLONE_NEWUSER) == 0 &&
                                                ::chroot(folder.c_str()) == 0))
            ::_exit(kNotConfined);
        if (::chdir("/") != 0) ::_exit(kNotConfined);
        ::_exit(body());
    }
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, intact ? WNOHANG : 0);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        if (done == 0 && !intact()) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return kHarmSeen;
        }
        if (done == 0) ::usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
