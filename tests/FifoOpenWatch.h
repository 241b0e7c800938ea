// A named pipe that tells whether anyone opened it: code that reads a pipe as a file freezes until
// a writer comes, so a watcher waits as that writer and records whether a reader ever arrived.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

class FifoOpenWatch {
public:
    explicit FifoOpenWatch(std::string path) : m_path(std::move(path)) {
        struct sigaction wake {};
        wake.sa_handler = [](int) {};  // only to interrupt the open; no SA_RESTART
        sigemptyset(&wake.sa_mask);
        sigaction(SIGUSR2, &wake, &m_previous);
        m_made = ::mkfifo(m_path.c_str(), 0644) == 0;
        if (m_made) m_writer = std::thread([this] { Wait(); });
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
        m_ready = true;
        while (!m_stop) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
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
    void Stop() {
        if (!m_writer.joinable()) return;
        while (!m_ready) sched_yield();
        m_stop = true;
        while (!m_done) {
            pthread_kill(m_handle, SIGUSR2);
            sched_yield();
        }
        m_writer.join();
        ::unlink(m_path.c_str());
        sigaction(SIGUSR2, &m_previous, nullptr);
    }

    std::string m_path;
    struct sigaction m_previous {};
    bool m_made = false;
    std::thread m_writer;
    pthread_t m_handle {};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_opened{false};
};
