// The real file system behind FileOps, and the install helpers on top of it.
#include "lib/UpdateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Signature.h"
#include "platform/files/BlockRead.h"
#include "platform/files/Folder.h"

namespace ombinding {

namespace {

FileOps g_realOps;
// Set by tests while workers may run: a worker takes the operations in force when it started as
// its own (t_ops), so a later change of this one never reaches a worker midway.
std::atomic<FileOps*> g_ops{nullptr};
thread_local FileOps* t_ops = nullptr;
thread_local const std::atomic<bool>* g_readStop = nullptr;

}  // namespace

bool FileOps::list(const std::string& folder, std::vector<Entry>& out) {
    out.clear();
    // A folder that is a symlink is not searched: deleting through it would reach outside.
    std::string self = folder;
    while (self.size() > 1 && self.back() == '/') self.pop_back();
    struct stat own;
    if (lstat(self.c_str(), &own) != 0 || !S_ISDIR(own.st_mode)) return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        Entry e;
        e.name = d->d_name;
        std::string full = folder;
        if (!full.empty() && full.back() != '/') full += '/';
        full += e.name;
        struct stat st;
        if (lstat(full.c_str(), &st) == 0) {
            e.directory = S_ISDIR(st.st_mode);
            e.regularFile = S_ISREG(st.st_mode);
        }
        out.push_back(std::move(e));
    }
    closedir(dir);
    return true;
}

bool FileOps::readFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    // Only a regular file (a named pipe in its place would hold the caller until someone writes),
    // judged by its size before a byte is read, and read in blocks with the thread's stop asked
    // between them: nothing of an update is larger than a signed file may be.
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(path, leaf);
    platform::BlockFile file;
    const std::atomic<bool>* stop = g_readStop;
    return folder.valid() && file.open(folder, leaf, platform::kMaxSignedFileBytes) &&
           file.readAll(out, [stop] { return stop && stop->load(); });
}

bool FileOps::writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    // Made new beneath its folder's handle: whatever stood at the name (a leftover, a second name
    // of a file elsewhere, a link, a named pipe, a folder) is cleared itself and never opened, so
    // nothing outside the folder is written through it and no open waits for a pipe's writer.
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(path, leaf);
    if (folder.valid() && folder.writeNew(leaf, data.data(), data.size())) return true;
    std::fprintf(stderr, "binding: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool FileOps::rename(const std::string& from, const std::string& to) {
    // A folder standing at the target's name (planted, or a crash's leftover) is cleared by the
    // file model; anything else there is replaced by the rename itself.
    std::string fromLeaf, toLeaf;
    const platform::Folder fromFolder = platform::Folder::holding(from, fromLeaf);
    const platform::Folder toFolder = platform::Folder::holding(to, toLeaf);
    return fromFolder.valid() && toFolder.valid() && fromFolder.renameTo(fromLeaf, toFolder, toLeaf);
}

bool FileOps::deleteFile(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // Removing a name asks nothing of the file itself here (a read-only file goes as any other), so
    // no mode is ever changed: a second name of a file elsewhere, or another's file, keeps its mode.
    return unlink(path.c_str()) == 0;
}

bool FileOps::exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool FileOps::makeDirectory(const std::string& path) {
    // Looked at without a trailing separator: with one, lstat would follow a link standing at the
    // name, and the folder's copies would land wherever the link points.
    std::string self = path;
    while (self.size() > 1 && self.back() == '/') self.pop_back();
    if (mkdir(self.c_str(), 0755) == 0) return true;
    struct stat st;
    return lstat(self.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileOps::removeDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }

FileOps& fileOps() {
    if (t_ops) return *t_ops;
    FileOps* const ops = g_ops.load(std::memory_order_acquire);
    return ops ? *ops : g_realOps;
}
void setFileOps(FileOps* ops) { g_ops.store(ops, std::memory_order_release); }
void setFileOpsForThisThread(FileOps* ops) { t_ops = ops; }
void setReadStopForThisThread(const std::atomic<bool>* stop) { g_readStop = stop; }

bool DeleteFileForced(const std::string& path) { return fileOps().deleteFile(path); }

void DeleteFolderTree(const std::string& folder) {
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::vector<FileOps::Entry> entries;
    if (!fileOps().list(base, entries)) {
        // A link standing where the folder should be goes; what it points at stays.
        struct stat st;
        if (lstat(base.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            DeleteFileForced(base);
        else
            fileOps().removeDirectory(base);
        return;
    }
    for (const FileOps::Entry& e : entries) {
        std::string path = base + "/" + e.name;
        if (e.directory)
            DeleteFolderTree(path);
        else
            DeleteFileForced(path);
    }
    fileOps().removeDirectory(base);
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    std::vector<uint8_t> data;
    if (!fileOps().readFile(source, data)) return false;
    std::string temp = target + ".tmp";
    if (!fileOps().writeFile(temp, data) || !fileOps().rename(temp, target)) {
        DeleteFileForced(temp);
        return false;
    }
    return true;
}

bool CopyFolderFiles(const std::string& destination, const std::string& source) {
    std::vector<FileOps::Entry> entries;
    if (!fileOps().list(source, entries)) return true;
    bool result = true;
    for (const FileOps::Entry& e : entries) {
        if (!e.regularFile) continue;
        if (!CopyFileReplacing(source + e.name, destination + e.name)) result = false;
    }
    return result;
}

}  // namespace ombinding
