// Cache files written on detached workers from their bytes and their folder's handle.
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/Folder.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CopyToTemp.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/files/PlayerFolders.h"

namespace {

std::atomic<int> g_writesRunning{0};

}  // namespace

// Shared with the worker, which may outlive its owner (a visit left mid-way).
struct CacheFileWrite::Shared {
    std::atomic<bool> done{false};
    std::string leftovers;  // the file's disk path, whose killed writers' leftovers go once it is in place
};

CacheFileWrite::CacheFileWrite(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

CacheFileWrite::~CacheFileWrite() = default;

bool IsCacheFileWriteRunning() { return g_writesRunning.load(std::memory_order_acquire) > 0; }

void WaitForCacheFileWrites()
{
    while (IsCacheFileWriteRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::unique_ptr<CacheFileWrite> CacheFileWrite::Start(const char* path, uint32_t openFlags, CFileBuf& encoded,
                                                      uint64_t time)
{
    if ((openFlags & kFileVerbatim) || !IsCachePath(path))
        return nullptr;
    // The folder and the bytes are taken here; the worker gets only them, the name and the time.
    const int32_t size = encoded.GetSize();
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!encoded.Seek(0) ||
        (!bytes.empty() && encoded.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()))
        return nullptr;
    std::string name;
    const platform::Folder root = CacheFileFolder(DataRoot().c_str(), path, true, name);
    platform::Folder folder = root.valid() ? MadeHolding(root, name) : platform::Folder();
    if (!folder.valid())
        return nullptr;
    auto shared = std::make_shared<Shared>();
    shared->leftovers = folder.pathOf(name);
    g_writesRunning.fetch_add(1, std::memory_order_acq_rel);
    // Never joined: the owner polls the flag, and a visit left meanwhile does not wait for the disk.
    std::thread([shared, folder = std::move(folder), name = std::move(name), bytes = std::move(bytes), time]() {
        // Nothing is left unless the whole file was written; then it takes its sheet's time.
        if (folder.replaceFile(name, bytes.data(), bytes.size())) {
            const int fd = folder.openRead(name);
            (void)SetOpenFileTime(fd, kFileTimeWrite, time);
            if (fd >= 0)
                ::close(fd);
        } else {
            shared->leftovers.clear();
        }
        shared->done.store(true, std::memory_order_release);
        g_writesRunning.fetch_sub(1, std::memory_order_acq_rel);
    }).detach();
    return std::unique_ptr<CacheFileWrite>(new CacheFileWrite(std::move(shared)));
}

bool CacheFileWrite::IsDone() const { return m_shared->done.load(std::memory_order_acquire); }

bool CacheFileWrite::Poll()
{
    if (m_done)
        return true;
    if (!IsDone())
        return false;
    m_done = true;
    if (!m_shared->leftovers.empty())
        CleanTempLeftovers(m_shared->leftovers);
    return true;
}
