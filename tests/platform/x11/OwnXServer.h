// A virtual X server of a test process's own (Xvfb), ended with the process even when a check
// ends it abruptly.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace pelmo_test {

// On the first free display number from `first` (441 to 499: a range no other check of the suite
// starts its servers in).
class OwnServer {
public:
    // A busy machine under the sanitizers was seen to stretch a server's start to minutes.
    static constexpr std::chrono::seconds kStartWait{300};

    bool start(const char* extraOption, int first = 441) {
        for (int n = first; n < 500; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat st;
            if (::stat(lock.c_str(), &st) == 0 || ::stat(socket.c_str(), &st) == 0) continue;
            int ready[2];
            if (::pipe(ready) != 0) return false;
            ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
            const std::string name = ":" + std::to_string(n), fd = std::to_string(ready[1]);
            std::vector<const char*> args = {"Xvfb",      name.c_str(), "-screen",  "0",          "1024x768x24",
                                             "-nolisten", "tcp",        "-noreset", "-displayfd", fd.c_str()};
            if (extraOption) {
                args.push_back("-extension");
                args.push_back(extraOption);
            }
            args.push_back(nullptr);
            // Forked rather than spawned: the server is told to end with this process, even one
            // that Xlib ends when a check went wrong.
            const pid_t parent = ::getpid();
            pid_ = ::fork();
            if (pid_ == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent) ::_exit(127);
                const int log = ::open("xvfb.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (log >= 0) ::dup2(log, 2);
                ::execvp("Xvfb", const_cast<char* const*>(args.data()));
                ::_exit(127);
            }
            ::close(ready[1]);
            if (pid_ < 0) {
                ::close(ready[0]);
                return false;
            }
            char said[16] = {};
            pollfd p{ready[0], POLLIN, 0};
            const bool answered = ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kStartWait).count())) == 1 &&
                                  ::read(ready[0], said, sizeof said - 1) > 0;
            ::close(ready[0]);
            if (answered) {
                display_ = name;
                return true;
            }
            // Another server took the number meanwhile, this one hangs, or there is no Xvfb.
            int status = 0;
            const bool noProgram =
                ::waitpid(pid_, &status, WNOHANG) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 127;
            if (noProgram) {
                pid_ = -1;
                return false;
            }
            stop();
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~OwnServer() { stop(); }
    pid_t pid() const { return pid_; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace pelmo_test
