// Whole-file helpers of CFileBuf: copying, comparing, moving blocks and existence checks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CStream.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FolderUtil.h"
#include "storefront/core/files/PlayerFolders.h"
#include "platform/RegularFile.h"
#include "storefront/core/files/CopyToTemp.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {
constexpr uint32_t kCopyChunk = 524288;
constexpr uint32_t kCompareChunk = 65536;
}  // namespace

bool CFileBuf::CopyTo(CFileBuf& destination, void (*progress)(float)) {
    const int32_t sizeSigned = GetSize();
    const uint32_t size = sizeSigned > 0 ? static_cast<uint32_t>(sizeSigned) : 0;
    Seek(0);
    destination.Seek(0);
    if (progress) progress(0.0f);
    bool whole = true;
    if (size > 0) {
        const uint32_t chunk = size < kCopyChunk ? size : kCopyChunk;
        auto* buffer = static_cast<uint8_t*>(std::malloc(chunk));
        if (!buffer) return false;
        uint32_t remaining = size;
        while (remaining > 0) {
            if (progress) progress(static_cast<float>(size - remaining) / static_cast<float>(size));
            const uint32_t n = remaining < chunk ? remaining : chunk;
            if (Read(buffer, n) != n || destination.Write(buffer, n) != n) {
                whole = false;
                break;
            }
            remaining -= n;
        }
        std::free(buffer);
    }
    if (whole && progress) progress(1.0f);
    return whole;
}

bool CFileBuf::CopyToPath(const char* path, uint32_t mode, void (*progress)(float)) {
    if (!path || !*path) return false;
    // A pack entry (or a pack append) is rewritten by the pack layer, which keeps its own
    // replacement safe; a disk target gets a temporary twin that is renamed over it.
    if (std::strchr(path, ';') || FindInPacks(path, mode)) {
        CFileBuf target;
        if (!target.Open(path, mode | 3)) return false;
        return CopyTo(target, progress);
    }
    const bool verbatim = (mode & kFileVerbatim) || path[0] == '/' || path[0] == '\\' || (path[0] && path[1] == ':');
    if (!verbatim && IsCachePath(path)) return CopyToCacheFile(path, progress);
    // The target's own path, joined as the disk stream joins it.
    CRefString joined;
    if (verbatim)
        joined = path;
    else
        joined = DataDiskPath(DataRoot().c_str(), path, true).c_str();
    std::string finalDisk = platform::resolvePath(joined.c_str());
    std::string tempDisk;
    int fd = platform::createTempBeside(finalDisk, kTempSuffix, platform::TakenName::PassBy, tempDisk);
    if (fd < 0 && (mode & kFileMakeFolders)) {
        const uint32_t folderLen = folderutil::FolderPartLength(finalDisk.c_str());
        if (folderLen > 0 && !folderutil::IsDirectory(finalDisk.substr(0, folderLen).c_str()) &&
            CreateDirectoryPath(finalDisk.substr(0, folderLen).c_str())) {
            finalDisk = platform::resolvePath(joined.c_str());
            fd = platform::createTempBeside(finalDisk, kTempSuffix, platform::TakenName::PassBy, tempDisk);
        }
    }
    // Held while it is written, so the cleaning of leftovers by another writer leaves it alone.
    (void)HoldTempFile(fd);
    auto* disk = new CFileStream();
    CFileBuf target;
    if (!disk->AdoptDescriptor(fd, tempDisk) || !target.Attach(disk, kFileWrite | kFileRead)) {
        delete disk;
        if (!tempDisk.empty()) ::unlink(tempDisk.c_str());
        return false;
    }
    const bool copied = CopyTo(target, progress) && disk->Flush();
    target.Close();
    if (!copied || std::rename(tempDisk.c_str(), finalDisk.c_str()) != 0) {
        ::unlink(tempDisk.c_str());
        return false;
    }
    // What a killed writer left beside the file is cleaned now that a whole one is in place.
    CleanTempLeftovers(finalDisk);
    return true;
}

bool CFileBuf::CopyToCacheFile(const char* path, void (*progress)(float)) {
    // A cache file is put in place by the file model: written whole to a new file beside its name
    // and renamed over what stood there, so a link, pipe, socket or another user's file at the
    // name is replaced (a folder cleared), never written through or waited on, and no folder on
    // the way is followed through a link.
    const int32_t sizeSigned = GetSize();
    std::vector<uint8_t> bytes(sizeSigned > 0 ? static_cast<size_t>(sizeSigned) : 0);
    if (progress) progress(0.0f);
    if (!Seek(0) || (!bytes.empty() && Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()))
        return false;
    std::string name;
    const platform::Folder root = CacheFileFolder(DataRoot().c_str(), path, true, name);
    const platform::Folder folder = root.valid() ? MadeHolding(root, name) : platform::Folder();
    if (!folder.valid() || !folder.replaceFile(name, bytes.data(), bytes.size())) return false;
    if (progress) progress(1.0f);
    // What a killed writer left beside the file is cleaned now that a whole one is in place.
    CleanTempLeftovers(folder.pathOf(name));
    return true;
}

bool CFileBuf::CopyFileBuf(const char* source, uint32_t sourceMode, const char* destination,
                           uint32_t destinationMode, void (*progress)(float)) {
    CFileBuf from;
    if (!from.Open(source, sourceMode | kFileRead)) return false;
    return from.CopyToPath(destination, destinationMode, progress);
}

bool CFileBuf::ContentEquals(CFileBuf& other) {
    const int32_t size = GetSize();
    if (size != other.GetSize()) return false;
    Seek(0);
    other.Seek(0);
    uint32_t remaining = size > 0 ? static_cast<uint32_t>(size) : 0;
    if (remaining == 0) return true;
    const uint32_t chunk = remaining < kCompareChunk ? remaining : kCompareChunk;
    auto* a = static_cast<uint8_t*>(std::malloc(chunk));
    auto* b = static_cast<uint8_t*>(std::malloc(chunk));
    bool equal = a && b;
    while (equal && remaining > 0) {
        const uint32_t n = remaining < chunk ? remaining : chunk;
        equal = Read(a, n) == n && other.Read(b, n) == n && std::memcmp(a, b, n) == 0;
        remaining -= n;
    }
    std::free(a);
    std::free(b);
    return equal;
}

bool CFileBuf::MoveBlock(uint32_t destination, uint32_t source, uint32_t n) {
    if (source == destination || n == 0) return true;
    if (destination > source) return false;
    const uint32_t chunk = n < kCompareChunk ? n : kCompareChunk;
    auto* buffer = static_cast<uint8_t*>(std::malloc(chunk));
    if (!buffer) return false;
    bool ok = true;
    uint32_t done = 0;
    while (ok && done < n) {
        const uint32_t count = n - done < chunk ? n - done : chunk;
        ok = Seek(source + done) && Read(buffer, count) == count && Seek(destination + done) &&
             Write(buffer, count) == count;
        done += count;
    }
    std::free(buffer);
    return ok;
}

bool CFileBuf::Exists(const char* path, uint32_t flags) {
    CFileBuf probe;
    return probe.Open(path, kFileRead | kFileAbsolute | (flags & kFileVerbatim));
}

bool CFileBuf::FindInPacks(const char* path, uint32_t) {
    return PacksEnabled() && CPackDirectory::Instance().Contains(path);
}
