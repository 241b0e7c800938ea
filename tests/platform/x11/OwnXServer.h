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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pelmo_test {

// On the first free display number from `first` (441 to 499: a range no other check of the suite
// starts its servers in).
class OwnServer {
public:
    // A busy machine under the sanitizers was seen to stretch a server's start to minutes.
    static constexpr std::chrono::seconds kStartWait{300};

    // The server picks its own display number (-displayfd without one): it takes the first number
    // whose lock it wins, so checks starting servers side by side never aim at one number. Aiming
    // at a number another server was taking let the loser's failed start remove the winner's
    // socket, and the winner's clients found no server ("x11 not available"). `first` is kept for
    // the callers and no longer steers the choice.
    bool start(const char* extraOption, int first = 441) {
        (void)first;
        for (int attempt = 0; attempt < 6; ++attempt) {
            int ready[2];
            if (::pipe(ready) != 0) return false;
            ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
            const std::string fd = std::to_string(ready[1]);
            std::vector<const char*> args = {"Xvfb",      "-screen", "0",          "1024x768x24", "-nolisten",
                                             "tcp",       "-noreset", "-displayfd", fd.c_str()};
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
            // The number, written once the server accepts connections.
            char said[16] = {};
            size_t got = 0;
            const auto deadline = std::chrono::steady_clock::now() + kStartWait;
            while (got < sizeof said - 1 && !std::memchr(said, '\n', got)) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                pollfd p{ready[0], POLLIN, 0};
                if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) break;
                const ssize_t n = ::read(ready[0], said + got, sizeof said - 1 - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            ::close(ready[0]);
            const int number = std::memchr(said, '\n', got) ? std::atoi(said) : -1;
            if (number >= 0) {
                display_ = ":" + std::to_string(number);
                return true;
            }
            // This one hangs or failed, or there is no Xvfb.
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
