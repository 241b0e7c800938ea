// A picture cache file written on a worker from its bytes, so no frame waits for the disk: the
// frame that made the bytes only polls whether the file is in place.
#pragma once

#include <cstdint>
#include <memory>

class CFileBuf;

class CacheFileWrite {
public:
    // Starts the write of the in-memory file's bytes at the path, stamped with the time once whole.
    // Null when the path is not in the picture cache or its folder cannot be made (the caller then
    // writes it as it would).
    static std::unique_ptr<CacheFileWrite> Start(const char* path, uint32_t openFlags, CFileBuf& encoded,
                                                 uint64_t time);
    // Dropped before the end, the write is left to end on its own.
    ~CacheFileWrite();
    CacheFileWrite(const CacheFileWrite&) = delete;
    CacheFileWrite& operator=(const CacheFileWrite&) = delete;

    // True once the worker is done.
    bool IsDone() const;
    // IsDone, and the first true answer clears what killed writers of the same
    // file left.
    bool Poll();

private:
    struct Shared;
    explicit CacheFileWrite(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> m_shared;
    bool m_done = false;
};

// True while some cache file is still written on a worker (a library shut down then stays loaded
// for it).
bool IsCacheFileWriteRunning();
// Waits until no cache file is written on a worker: for tests, which look at the files.
void WaitForCacheFileWrites();
