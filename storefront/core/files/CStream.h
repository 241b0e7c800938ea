// The abstract byte stream behind every file of the library, and the disk-file stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CRefString;

// Streams come from the block allocator and go back with their own size. The base carries the
// disk kind's fields; every other kind leaves the handle null.
class CStream {
public:
    CStream() = default;
    virtual ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    virtual bool IsMemory() const { return false; }
    virtual uint32_t Write(const void* buffer, uint32_t n) = 0;
    virtual uint32_t Read(void* buffer, uint32_t n) = 0;
    virtual bool SeekRelative(int32_t n) = 0;
    virtual bool SeekTo(uint32_t position) = 0;
    virtual int32_t Tell() = 0;   // -1 when there is nothing to ask
    virtual int32_t Size() = 0;
    virtual bool SetSize(uint32_t n) = 0;
    virtual void Close() = 0;
    // How many bytes a write takes now without its caller waiting on the disk: a stream that
    // writes on a thread of its own answers what its queue still holds room for.
    virtual uint32_t RoomWithoutWait() const { return UINT32_MAX; }
    // Advances by n and answers the address of the byte at the old position: memory streams only.
    virtual uint8_t* Skip(uint32_t) { return nullptr; }
    // Hands the data block (runtime heap) to the caller: memory streams only.
    virtual uint8_t* DetachData() { return nullptr; }
    // The line reader of every kind that is not memory: written only in terms of Read, SeekTo,
    // Tell and Size. A CR, an LF, CR LF, LF CR and CR CR LF each end one line.
    virtual bool ReadLine(CRefString& line);

    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);

protected:
    FILE* m_file = nullptr;
    bool m_ownsHandle = false;
};

// A disk file over the runtime's buffered file functions, with its own small read-ahead.
class CFileStream : public CStream {
public:
    CFileStream() = default;
    ~CFileStream() override;

    // Mode bits as for CFileBuf::Open; relative paths are tried below the data root first.
    bool Open(const char* path, uint32_t mode);
    // Takes over a descriptor open for reading, or for reading and writing (closed here on failure).
    bool AdoptDescriptor(int fd, const std::string& diskPath);

    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    bool SeekRelative(int32_t n) override;
    bool SeekTo(uint32_t position) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool SetSize(uint32_t n) override;
    void Close() override;

    // Pushes buffered bytes to the file; false when any write so far has failed.
    bool Flush();
    // The file-system path that was opened (empty when closed).
    const std::string& GetDiskPath() const { return m_diskPath; }

private:
    enum class LastOp : uint8_t { None, Read, Write };
    // Moves the runtime's file position to the logical one when it differs or the direction
    // changes (the runtime needs a seek between a write and a read).
    bool Position(LastOp next);
    bool Refill();

    std::string m_diskPath;
    // The logical position. Reads are served from a small read-ahead of the file so that the
    // line reader's step back after each line costs no system call.
    int64_t m_position = 0;
    int64_t m_filePosition = 0;  // where the runtime's position is known to be
    LastOp m_lastOp = LastOp::None;
    uint8_t* m_ahead = nullptr;
    int64_t m_aheadStart = 0;
    uint32_t m_aheadLength = 0;
};
