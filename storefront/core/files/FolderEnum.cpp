// Folder enumeration: the disk walk (entries sorted without case, files before sub-folders), the
// mounted packs after it, and the virtual-file queries over both.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/files/FolderUtil.h"
#include "storefront/core/pack/PackDirectory.h"

using folderutil::CompareNoCase;
using folderutil::CompareNoCaseN;

namespace {

struct DiskEntry {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;
    uint64_t time = 0;
};

std::vector<DiskEntry> ReadFolder(const std::string& folder) {
    std::vector<DiskEntry> entries;
    const std::string disk = platform::resolvePath(folder.empty() ? "." : folder.c_str());
    DIR* dir = ::opendir(disk.c_str());
    if (!dir) return entries;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        struct stat st;
        const std::string full = disk + (disk.empty() || disk.back() == '/' ? "" : "/") + e->d_name;
        if (::stat(full.c_str(), &st) != 0) continue;
        DiskEntry entry;
        entry.name = e->d_name;
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.size = static_cast<uint64_t>(st.st_size);
        entry.time = UnixSecondsToFileTime(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // The same order on every file system: by name without case, then by exact name.
    std::sort(entries.begin(), entries.end(), [](const DiskEntry& a, const DiskEntry& b) {
        const int c = CompareNoCase(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

// The wildcard "base*.ext"; an empty extension stands for "*" and matches every name.
bool MatchesPattern(const std::string& name, const CRefString& base, const CRefString& extension) {
    const uint32_t baseLength = base.Length();
    if (name.size() < baseLength || CompareNoCaseN(name.c_str(), base.c_str(), baseLength) != 0) return false;
    if (extension.IsEmpty() || extension.CompareNoCase("*") == 0) return true;
    const uint32_t extLength = extension.Length();
    if (name.size() < baseLength + extLength + 1) return false;
    const size_t dot = name.size() - extLength - 1;
    return name[dot] == '.' && CompareNoCase(name.c_str() + dot + 1, extension.c_str()) == 0;
}

bool IsCacheRuleSpec(const CFileSpec& spec) {
    return spec.GetKind() == 0 && spec.GetExtensionCount() == 1 && spec.GetExtension(0).CompareNoCase("ZIP") == 0;
}

// folder ends in "/" or is empty; cut characters are removed from the front of reported paths.
void WalkDisk(CFileVisitor& visitor, const CFileSpec& spec, const std::string& folder, uint32_t cut) {
    const std::vector<DiskEntry> entries = ReadFolder(folder);
    const std::string reported = folder.size() > cut ? folder.substr(cut) : std::string();
    const bool wantFolders = spec.GetKind() == 1;
    for (uint32_t e = 0; e < spec.GetExtensionCount(); ++e) {
        for (const DiskEntry& entry : entries) {
            if (entry.isDirectory != wantFolders) continue;
            if (!MatchesPattern(entry.name, spec.GetBaseName(), spec.GetExtension(e))) continue;
            const std::string name = spec.GetBareNames() ? entry.name : reported + entry.name;
            AddIfAbsent(visitor, name.c_str(), static_cast<uint32_t>(entry.size), entry.time);
        }
    }
    const uint32_t recursion = spec.GetFlags();
    if (recursion != 0 && recursion != 1) return;
    const bool cacheRule = IsCacheRuleSpec(spec);
    for (const DiskEntry& entry : entries) {
        if (!entry.isDirectory) continue;
        if (recursion == 1 && entry.name[0] == '-') continue;
        if (cacheRule && CompareNoCase(entry.name.c_str(), "cache") == 0) continue;
        WalkDisk(visitor, spec, folder + entry.name + "/", cut);
    }
}

CRefString JoinedDiskPath(const char* path, uint32_t mode, bool forWrite = false) {
    CRefString joined;
    if (mode & kFileVerbatim)
        joined = path;
    else
        joined = DataDiskPath(DataRoot().c_str(), path, forWrite).c_str();
    return joined;
}

}  // namespace

uint32_t EnumerateFiles(CFileVisitor& visitor, const CFileSpec& spec, uint32_t flags) {
    const bool verbatim = (flags & kFileVerbatim) != 0;
    CRefString folder;
    if (verbatim) {
        folder = spec.GetFolder();
    } else {
        folder = DataRoot();
        AppendPath(folder, spec.GetFolder().c_str());
    }
    std::string walk(folder.c_str());
    for (char& c : walk)
        if (c == '\\') c = '/';
    // A folder named without its final separator is searched and reported as if it had one.
    if (!walk.empty() && walk.back() != '/') walk += '/';
    // Reported names start after the data root and its separator (none for an empty root).
    CRefString rootPrefix(DataRoot());
    AppendPath(rootPrefix, "");
    const uint32_t cut = verbatim ? 0 : rootPrefix.Length();
    WalkDisk(visitor, spec, walk, cut);
    if (PacksEnabled()) CPackDirectory::Instance().ListFiles(visitor, spec);
    return visitor.GetCount();
}

const char* GetCacheFolderName() { return "Cache"; }

bool FileExistsOnDisk(const char* path, uint32_t mode) {
    return path && PathExists(JoinedDiskPath(path, mode).c_str());
}

bool VfsIsWritable(const char* path, uint32_t mode) {
    if (!path) return false;
    bool writable = false;
    if (PacksEnabled() && CPackDirectory::Instance().IsWritable(path, writable)) return writable;
    return IsPathWritable(JoinedDiskPath(path, mode, true).c_str());
}

namespace {

// A cache file's time is taken from the file its folder's handle reaches, so a link at the name
// never lends the cache the time of what it leads to, nor is that file's time set.
uint64_t CacheFileTime(const char* path, int which) {
    std::string name;
    const int fd = CacheFileFolder(DataRoot().c_str(), path, false, name).openRead(name);
    const uint64_t time = GetOpenFileTime(fd, which);
    if (fd >= 0) ::close(fd);
    return time;
}

bool SetCacheFileTime(const char* path, uint64_t time, int which) {
    std::string name;
    const int fd = CacheFileFolder(DataRoot().c_str(), path, true, name).openRead(name);
    const bool set = SetOpenFileTime(fd, which, time);
    if (fd >= 0) ::close(fd);
    return set;
}

}  // namespace

uint64_t VfsGetFileTime(const char* path, uint32_t mode, int which) {
    if (!path) return 0;
    const bool cache = !(mode & kFileVerbatim) && IsCachePath(path);
    const uint64_t time = cache ? CacheFileTime(path, which) : GetDiskFileTime(JoinedDiskPath(path, mode).c_str(), which);
    if (time != 0 || !PacksEnabled()) return time;
    return CPackDirectory::Instance().GetFileTime(path);
}

bool VfsSetFileTime(const char* path, uint64_t time, uint32_t mode, int which) {
    if (path && !(mode & kFileVerbatim) && IsCachePath(path)) return SetCacheFileTime(path, time, which);
    return path && SetDiskFileTime(JoinedDiskPath(path, mode, true).c_str(), which, time);
}
