// Runs code that removes files in a child process whose root is its scratch folder: a remover that
// climbs out of the folder it was given can then harm nothing but that folder, and the test sees
// the harm there instead of a time-out after it happened elsewhere.
#pragma once

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

// The child's exit code from `body` (run with `folder` as its root and working folder), 126 when
// the child could not be confined (it then runs nothing), or -1 when it could not be started. A
// child that is not allowed to change its root as it is takes a user namespace of its own, where
// it is.
inline int runConfined(const std::string& folder, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::chroot(folder.c_str()) != 0 && !(errno == EPERM && ::unshare(CLONE_NEWUSER) == 0 &&
                                                ::chroot(folder.c_str()) == 0))
            ::_exit(126);
        if (::chdir("/") != 0) ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
