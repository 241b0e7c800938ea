// The part file's writer thread: it takes what the transfer handed over in one block and writes it
// in pieces, so a stop or a fresh start is answered within a piece.
#include "storefront/frontend/download/PartFileWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>

namespace {

// The bytes that may wait for the disk; past them the transfer stops taking more (its transport
// holds the server back), so a slow disk costs memory no further.
constexpr size_t kMostWaiting = 8u << 20;
constexpr size_t kPiece = 256u << 10;

std::function<void(uint32_t)>& WriteHook() {
    static std::function<void(uint32_t)> hook;
    return hook;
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

CPartFileWriter::CPartFileWriter(int fd) : m_Fd(fd) {
    m_Thread = std::thread([this] { Run(); });
}

CPartFileWriter::~CPartFileWriter() { CPartFileWriter::Close(); }

uint32_t CPartFileWriter::Write(const void* buffer, uint32_t n) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Failed || m_Stop || !buffer) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    m_Waiting.insert(m_Waiting.end(), bytes, bytes + n);
    m_Accepted += n;
    m_Wake.notify_one();
    return n;
}

bool CPartFileWriter::SeekTo(uint32_t position) { return position == 0 && SetSize(0); }

bool CPartFileWriter::SetSize(uint32_t n) {
    if (n != 0) return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Waiting.clear();
    m_Accepted = 0;
    m_Restart = true;
    ++m_Generation;
    m_Wake.notify_one();
    return true;
}

int32_t CPartFileWriter::Tell() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Accepted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m_Accepted);
}

uint32_t CPartFileWriter::RoomWithoutWait() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const size_t waiting = m_Waiting.size() + m_InHand;
    return waiting >= kMostWaiting ? 0 : static_cast<uint32_t>(kMostWaiting - waiting);
}

bool CPartFileWriter::Settled() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Failed || (m_Waiting.empty() && m_InHand == 0 && !m_Restart);
}

bool CPartFileWriter::Failed() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Failed;
}

void CPartFileWriter::Close() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        m_Waiting.clear();
        m_Wake.notify_one();
    }
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
}

void CPartFileWriter::Run() {
    std::vector<uint8_t> block;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || m_Restart || !m_Waiting.empty(); });
        if (m_Stop) return;
        if (m_Restart) {
            m_Restart = false;
            lock.unlock();
            const bool emptied = ::ftruncate(m_Fd, 0) == 0 && ::lseek(m_Fd, 0, SEEK_SET) == 0;
            lock.lock();
            if (!emptied) m_Failed = true;
            continue;
        }
        block.swap(m_Waiting);
        m_InHand = block.size();
        const uint64_t generation = m_Generation;
        bool failed = m_Failed;
        int writeError = 0;
        for (size_t at = 0; at < block.size() && !failed; at += kPiece) {
            // A stop or a fresh start drops the rest of the block.
            if (m_Stop || generation != m_Generation) break;
            const size_t n = block.size() - at < kPiece ? block.size() - at : kPiece;
            lock.unlock();
            if (WriteHook()) WriteHook()(static_cast<uint32_t>(n));
            failed = !WriteAll(m_Fd, block.data() + at, n);
            if (failed) writeError = errno;
            lock.lock();
            m_InHand -= n;
        }
        if (failed && !m_Failed) {
            // Said once: the page the player sees names this computer's side, this line the cause.
            std::fprintf(stderr, "download: the fetched file could not be written: %s\n", std::strerror(writeError));
            m_Failed = true;
        }
        m_InHand = 0;
        block.clear();
    }
}
