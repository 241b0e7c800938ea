// The stream a download writes its part file through: the bytes are handed to a thread of its own
// that writes them to the file, so the frame that takes them from the transfer never waits on the
// disk. The frame takes the writer's lock only for a moment (the thread never holds it over a
// write), and a close never waits for the write in hand: the thread is left to end on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "storefront/core/files/CStream.h"

class CPartFileWriter : public CStream {
public:
    // Takes the descriptor (a plain file, emptied, held by the caller's lock) and closes it.
    explicit CPartFileWriter(int fd);
    ~CPartFileWriter() override;

    // Queues the bytes; 0 once a write to the file has failed (the transfer then fails).
    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool SeekRelative(int32_t) override { return false; }
    // Only the start: with SetSize(0) the file starts afresh (a retry at a redirect's target). What
    // still waits is dropped; the file is emptied before the next bytes.
    bool SeekTo(uint32_t position) override;
    bool SetSize(uint32_t n) override;
    // The bytes accepted, written or not.
    int32_t Tell() override;
    int32_t Size() override { return Tell(); }
    // Drops what still waits and returns at once: the write in hand (a stalled disk) ends on the
    // writer's thread, which then closes the file.
    void Close() override;
    uint32_t RoomWithoutWait() const override;
    // So many bytes wait for the disk that the transfer takes no more: the disk holds it back.
    bool Full() const;

    // Every accepted byte has reached the file, or a write failed: the transfer's end may be told.
    bool Settled() const;
    bool Failed() const;

    // Tests: runs on the thread that writes, before each write to the file, with its size.
    static void SetWriteHookForTesting(std::function<void(uint32_t bytes)> hook);

    struct Shared;

private:
    // Held by the writer and its thread: whichever lets go last frees it.
    std::shared_ptr<Shared> m_Shared;
    bool m_Closed = false;
};
