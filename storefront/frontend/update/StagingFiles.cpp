// Staging file operations through the file model: each path is a folder handle and a name beneath it.
#include "storefront/frontend/update/StagingFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "platform/files/BlockRead.h"
#include "platform/files/UserFolders.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/StagingJob.h"

namespace staging {

namespace {

// Whether the path lies in one of the game's own player folders ("~/.local/share/pelmo/" and the
// others): those are the system's arrangement with the game's name, links and all.
bool InGamesPlayerFolder(const std::string& path) {
    for (const platform::UserKind kind :
         {platform::UserKind::Data, platform::UserKind::Config, platform::UserKind::State, platform::UserKind::Cache}) {
        const std::string own = platform::userFolder(kind);
        if (!own.empty() && path.compare(0, own.size(), own) == 0) return true;
    }
    return false;
}

// The folder a named path lies beneath, as a handle, and its name there; an invalid folder when
// the folder itself is not there. For a write the folder is made when missing. The library's
// shared folders below a player's base folder (the shared pair's "~/.local/share/Ombrisk/Kelvane")
// are its own: a link planted at one of their folders is never followed, for a read as for a
// write, and a line says so. The base above them, the game's own player folders and anything else
// (a linked home, a run folder placed by a link) are the system's.
platform::Folder PlaceOf(const std::string& named, std::string& name, bool forWrite = false) {
    std::string folder;
    if (!OwnFolderAndName(platform::toSlashes(named), folder, name)) {
        errno = ENOENT;
        return platform::Folder();
    }
    // The folder's own path is the system's, resolved without regard to case as every path is.
    const std::string real = folder.empty() ? folder : platform::resolvePath(folder);
    if (real.empty() || real[0] != '/' || InGamesPlayerFolder(real))
        return forWrite && !real.empty() ? platform::Folder::openMade(real, 0777) : platform::Folder::open(real);
    platform::Folder place = platform::openOwnFolder(real, forWrite);
    // A write has been said by the file model as it refused to make the folder.
    if (!place.valid() && !forWrite && (errno == ELOOP || errno == ENOTDIR)) {
        const int error = errno;
        std::fprintf(stderr, "update: '%s' is reached through a link or stands where a folder belongs; nothing "
                     "is read from it\n", real.c_str());
        errno = error;
    }
    return place;
}

// A path the library writes (beneath "Update", "Backup", ...) that has no folder in this layout.
bool NoPlaceToWrite(const std::string& named) {
    std::string folder;
    std::string name;
    return !OwnFolderAndName(platform::toSlashes(named), folder, name);
}

// Counted on the staging worker, read after it.
std::atomic<uint32_t> g_writeFailures{0};

// Blocks between which a staging worker counts its progress and looks for a stop request.
constexpr size_t kBlockBytes = 1u << 20;

bool WriteBlocks(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (StagingStopAsked()) return false;
        const ssize_t n = ::write(fd, data + done, std::min(kBlockBytes, size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
        CountStagingBytes(static_cast<uint64_t>(n));
    }
    return true;
}

}  // namespace

bool FileExists(const std::string& named) {
    std::string name;
    const platform::Folder folder = PlaceOf(named, name);
    return folder.valid() && folder.isFile(name);
}

bool ReadFile(const std::string& named, std::vector<uint8_t>& out, uint64_t limit) {
    std::string name;
    const platform::Folder folder = PlaceOf(named, name);
    out.clear();
    if (!folder.valid() || StagingStopAsked()) return false;
    // Only a regular file, judged by its size before a byte is read (a named pipe in its place would
    // hold the reader until someone writes), read in blocks at offsets, never mapped: a file cut
    // short while it is read is a failed read, not the end of the process.
    platform::BlockFile file;
    if (!file.open(folder, name, std::min<uint64_t>(limit, kMaxFileBytes))) return false;
    out.reserve(static_cast<size_t>(file.size()));
    const bool ok = file.forEachBlock(
        [&out](const uint8_t* block, size_t n) {
            out.insert(out.end(), block, block + n);
            CountStagingBytes(n);
            return true;
        },
        [] { return StagingStopAsked(); });
    if (!ok) out.clear();
    return ok;
}

bool LooksLikePack(const std::string& named) {
    std::string name;
    const platform::Folder folder = PlaceOf(named, name);
    static constexpr uint8_t kPackMagic[] = {'P', 'K', 3, 4};
    platform::BlockFile file;
    return folder.valid() && file.open(folder, name, kMaxPackBytes) && file.startsWith(kPackMagic, sizeof kPackMagic);
}

void ClearLeftovers() {
    for (const char* named : {"Update", "Backup"}) {
        std::string name;
        const platform::Folder parent = PlaceOf(named, name);
        const platform::Folder folder = parent.valid() ? parent.sub(name) : platform::Folder();
        std::vector<platform::Folder::Entry> entries;
        if (!folder.valid() || !folder.list(entries)) continue;
        for (const platform::Folder::Entry& entry : entries) {
            const size_t n = entry.name.size();
            if (entry.kind == platform::EntryKind::File && n > 4 && entry.name.compare(n - 4, 4, ".tmp") == 0)
                folder.clear(entry.name, true);
        }
    }
}

uint32_t WriteFailures() { return g_writeFailures.load(); }

bool WriteFile(const std::string& named, const uint8_t* data, size_t size) {
    platform::Folder folder;
    std::string leaf;
    errno = 0;
    const bool placed = MakeFolderFor(named, folder, leaf);
    // As Folder::replaceFile puts a file in place, with the bytes written in blocks that a staging
    // worker writes beside the frames (the folder's handle needs no current folder) and counts.
    std::string temp;
    const int fd = placed ? folder.createNew(leaf, ".tmp", true, temp) : -1;
    bool ok = fd >= 0;
    if (ok) {
        ok = WriteBlocks(fd, data, size) && ::fsync(fd) == 0;
        int error = errno;
        ok = ::close(fd) == 0 && ok;
        // A stopped write leaves the name as it was.
        ok = ok && !StagingStopAsked() && folder.rename(temp, leaf);
        if (!ok) {
            error = errno ? errno : error;
            folder.clear(temp);
            errno = error;
        }
    }
    if (ok) return true;
    if (StagingStopAsked()) return false;
    g_writeFailures.fetch_add(1);
    // Said once for the run as the folder was refused.
    if (!placed && NoPlaceToWrite(named)) return false;
    // Said here once for every caller: otherwise a staging that cannot write ends in a page that
    // blames the connection, with nothing said anywhere.
    std::fprintf(stderr, "update: '%s' cannot be written: %s\n", placed ? folder.pathOf(leaf).c_str() : named.c_str(),
                 errno ? std::strerror(errno) : "unknown reason");
    return false;
}

bool CopyFile(const std::string& source, const std::string& target) {
    std::vector<uint8_t> bytes;
    return ReadFile(source, bytes) && WriteFile(target, bytes);
}

bool DeleteFile(const std::string& named) {
    std::string name;
    const platform::Folder folder = PlaceOf(named, name);
    if (!folder.valid()) return errno == ENOENT;
    const platform::EntryKind kind = folder.kindOf(name);
    if (kind == platform::EntryKind::Missing) return true;
    if (kind != platform::EntryKind::Folder) return folder.clear(name);
    // A folder at a file's name goes only when empty: what is in it may be the player's, and a
    // staging is worth less than that. One with anything in it stays, and the file model says so.
    return folder.clearAtFileName(name);
}

platform::Folder OpenFolder(const std::string& named) {
    std::string name;
    const platform::Folder parent = PlaceOf(named, name);
    // A link at the folder's name is never entered.
    return parent.valid() ? parent.sub(name) : platform::Folder();
}

void ClearFolder(const std::string& named) {
    const platform::Folder folder = OpenFolder(named);
    std::vector<platform::Folder::Entry> entries;
    if (!folder.valid() || !folder.list(entries)) return;
    // A partial file that a running transfer (another game in the folder) still writes stays; a
    // link goes itself, never its target, and so does a pipe or socket, which would keep a later
    // download or staging from its name.
    for (const platform::Folder::Entry& entry : entries)
        if (entry.kind != platform::EntryKind::Folder) folder.clear(entry.name, true);
}

bool MakeFolderFor(const std::string& named, platform::Folder& folder, std::string& leaf) {
    std::string name;
    const platform::Folder root = PlaceOf(named, name, true);
    const size_t cut = name.find_last_of('/');
    leaf = cut == std::string::npos ? name : name.substr(cut + 1);
    folder = !root.valid() ? platform::Folder()
             : cut == std::string::npos ? root.sub(".")
                                        : root.sub(name.substr(0, cut), true, 0777);
    if (!folder.valid() && !root.valid() && errno == ENOENT && NoPlaceToWrite(named)) {
        // The same for every write of the run (the player's folder is looked for once): said once.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            std::fprintf(stderr, "update: the player's library folder could not be made, and the install itself is "
                         "never written: updates cannot be stored in this run\n");
        errno = ENOENT;
    } else if (!folder.valid() && errno != ELOOP && errno != ENOTDIR)
        // A link or a file where a folder belongs was said by the file model as it refused it.
        std::fprintf(stderr, "update: the folder of '%s' cannot be made: %s\n", (root.path() + name).c_str(),
                     std::strerror(errno));
    return folder.valid();
}

}  // namespace staging
