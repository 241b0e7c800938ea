// The part file's writer thread: it takes what the transfer handed over in one block and writes it
// in pieces, so a stop or a fresh start is answered within a piece.
#include "storefront/frontend/download/PartFileWriter.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "storefront/frontend/update/StagingJob.h"

struct CPartFileWriter::Shared {
    explicit Shared(int fd) : fd(fd) {}
    void Run();

    int fd;                          // the writer's thread's alone; it closes it when it ends
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<uint8_t> waiting;    // under the mutex
    uint64_t accepted = 0;           // under the mutex
    size_t inHand = 0;               // bytes of the block being written not yet written (under the mutex)
    uint64_t generation = 0;         // counts the fresh starts (under the mutex)
    bool restart = false;            // empty the file before the next block (under the mutex)
    bool failed = false;             // under the mutex
    bool stop = false;               // under the mutex
};

namespace {

// The bytes that may wait for the disk; past them the transfer stops taking more (its transport
// holds the server back), so a slow disk costs memory no further.
constexpr size_t kMostWaiting = 8u << 20;
constexpr size_t kPiece = 256u << 10;

// Never destroyed: a writer's thread still in a write when the process ends finds it in place.
std::function<void(uint32_t)>& WriteHook() {
    static auto* hook = new std::function<void(uint32_t)>;
    return *hook;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, n);
        if (put < 0 && errno == EINTR) continue;
        if (put == 0) errno = ENOSPC;
        if (put <= 0) return false;
        bytes += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

void CPartFileWriter::SetWriteHookForTesting(std::function<void(uint32_t bytes)> hook) {
    WriteHook() = std::move(hook);
}

CPartFileWriter::CPartFileWriter(int fd) : m_Shared(std::make_shared<Shared>(fd)) {
    // Never joined: the thread holds the shared state and ends on its own after a close.
    std::thread([shared = m_Shared] { shared->Run(); }).detach();
}

CPartFileWriter::~CPartFileWriter() { CPartFileWriter::Close(); }

uint32_t CPartFileWriter::Write(const void* buffer, uint32_t n) {
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.failed || s.stop || !buffer) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    s.waiting.insert(s.waiting.end(), bytes, bytes + n);
    s.accepted += n;
    s.wake.notify_one();
    return n;
}

bool CPartFileWriter::SeekTo(uint32_t position) { return position == 0 && SetSize(0); }

bool CPartFileWriter::SetSize(uint32_t n) {
    if (n != 0) return false;
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.waiting.clear();
    s.accepted = 0;
    s.restart = true;
    ++s.generation;
    s.wake.notify_one();
    return true;
}

int32_t CPartFileWriter::Tell() {
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.accepted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s.accepted);
}

uint32_t CPartFileWriter::RoomWithoutWait() const {
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    const size_t waiting = s.waiting.size() + s.inHand;
    return waiting >= kMostWaiting ? 0 : static_cast<uint32_t>(kMostWaiting - waiting);
}

bool CPartFileWriter::Full() const {
    // Less room than a transfer's read takes at a time, with a margin: reading has stopped.
    return RoomWithoutWait() < (64u << 10);
}

bool CPartFileWriter::Settled() const {
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.failed || (s.waiting.empty() && s.inHand == 0 && !s.restart);
}

bool CPartFileWriter::Failed() const {
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.failed;
}

void CPartFileWriter::Close() {
    if (m_Closed) return;
    m_Closed = true;
    Shared& s = *m_Shared;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stop = true;
    s.waiting.clear();
    s.wake.notify_one();
    // A write still in hand ends on the writer's thread, in the library's code.
    if (s.inHand > 0 || s.restart) KeepLibraryLoadedForAWorker();
}

void CPartFileWriter::Shared::Run() {
    std::vector<uint8_t> block;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stop || restart || !waiting.empty(); });
        if (stop) break;
        if (restart) {
            restart = false;
            lock.unlock();
            const bool emptied = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
            lock.lock();
            if (!emptied) failed = true;
            continue;
        }
        block.swap(waiting);
        inHand = block.size();
        const uint64_t started = generation;
        bool failedNow = failed;
        int writeError = 0;
        for (size_t at = 0; at < block.size() && !failedNow; at += kPiece) {
            // A stop or a fresh start drops the rest of the block.
            if (stop || started != generation) break;
            const size_t n = block.size() - at < kPiece ? block.size() - at : kPiece;
            lock.unlock();
            if (WriteHook()) WriteHook()(static_cast<uint32_t>(n));
            failedNow = !WriteAll(fd, block.data() + at, n);
            if (failedNow) writeError = errno;
            lock.lock();
            inHand -= n;
        }
        if (failedNow && !failed && !stop) {
            // Said once: the page the player sees names this computer's side, this line the cause.
            std::fprintf(stderr, "download: the fetched file could not be written: %s\n", std::strerror(writeError));
        }
        failed = failed || failedNow;
        inHand = 0;
        block.clear();
    }
    lock.unlock();
    ::close(fd);
}
