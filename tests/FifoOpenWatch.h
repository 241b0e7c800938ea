// A named pipe that tells whether anyone opened it: code that reads a pipe as a file freezes until
// a writer comes, so a watcher waits as that writer and records whether a reader ever arrived.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

class FifoOpenWatch {
public:
    // Returns once the writer waits inside its open, so any reader from then on, blocking or not,
    // is served and counted, whatever the machine's load.
    explicit FifoOpenWatch(std::string path) : m_path(std::move(path)) {
        struct sigaction wake {};
        wake.sa_handler = [](int) {};  // only to interrupt the open; no SA_RESTART
        sigemptyset(&wake.sa_mask);
        sigaction(SIGUSR2, &wake, &m_previous);
        m_made = ::mkfifo(m_path.c_str(), 0644) == 0;
        // The pipe itself is held, never its name: code under watch may put a file of its own at the
        // name, and the writer must never open (and count) that one.
        if (m_made) m_pipe = ::open(m_path.c_str(), O_PATH | O_CLOEXEC);
        m_made = m_made && m_pipe >= 0;
        if (m_made) {
            struct stat st {};
            if (::fstat(m_pipe, &st) == 0) {
                m_device = st.st_dev;
                m_inode = st.st_ino;
            }
            m_writer = std::thread([this] { Wait(); });
            WaitUntilWriterWaits();
        }
    }
    ~FifoOpenWatch() { Stop(); }
    FifoOpenWatch(const FifoOpenWatch&) = delete;
    FifoOpenWatch& operator=(const FifoOpenWatch&) = delete;

    bool Made() const { return m_made; }
    // Ends the watch and answers whether a reader opened the pipe. A reader that opened it before
    // this call always counts: the waiting writer's open then succeeds even when interrupted.
    bool StopAndAskOpened() {
        Stop();
        return m_opened;
    }

private:
    void Wait() {
        m_handle = pthread_self();
        m_thread = static_cast<pid_t>(::syscall(SYS_gettid));
        const std::string self = "/proc/self/fd/" + std::to_string(m_pipe);
        m_ready = true;
        while (!m_stop) {
            const int fd = ::open(self.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                // Served and closed at once, so a reader sees the end and the next one is served too.
                m_opened = true;
                ::close(fd);
                continue;
            }
            if (errno != EINTR) break;
        }
        m_done = true;
    }
    // The kernel names the call a thread is blocked in; an open (openat) there means the writer
    // waits for a reader. A system that does not say is trusted after the ready flag alone.
    void WaitUntilWriterWaits() {
        while (!m_ready) sched_yield();
        const std::string file = "/proc/self/task/" + std::to_string(m_thread) + "/syscall";
        for (;;) {
            std::FILE* f = std::fopen(file.c_str(), "r");
            if (f == nullptr) return;
            char text[32] = {};
            const bool read = std::fgets(text, sizeof text, f) != nullptr;
            std::fclose(f);
            if (!read) return;
            const long call = std::strtol(text, nullptr, 10);
            if (text[0] >= '0' && text[0] <= '9' && (call == SYS_openat || call == SYS_open)) return;
            if (m_done) return;
            sched_yield();
        }
    }
    void Stop() {
        if (!m_writer.joinable()) return;
        while (!m_ready) sched_yield();
        m_stop = true;
        while (!m_done) {
            pthread_kill(m_handle, SIGUSR2);
            sched_yield();
        }
        m_writer.join();
        // Only the pipe goes: a file the code under watch put at the name is its own.
        struct stat st {};
        if (::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
            ::unlink(m_path.c_str());
        ::close(m_pipe);
        sigaction(SIGUSR2, &m_previous, nullptr);
    }

    std::string m_path;
    struct sigaction m_previous {};
    bool m_made = false;
    int m_pipe = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::thread m_writer;
    pthread_t m_handle {};
    std::atomic<pid_t> m_thread{0};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_opened{false};
};
