// Folders as handles: lookups beneath an open folder with openat2 (or a walk of one component at a
// time where the kernel has none), and creation, replacement, renaming and removal by descriptor.
#include "platform/files/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/HeldFiles.h"

namespace platform {

namespace {

// Cleared for good once the kernel shows it has no openat2 for us; read by every thread's lookups.
std::atomic<bool> g_openat2{true};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

EntryKind kindAt(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
    return kindOfMode(st.st_mode);
}

// A folder standing where a file of ours belongs goes only when it is empty: whatever is in it may
// be the player's, and a file of ours is never worth more than that. One with anything in it stays
// as it is and the write is refused, with a line that names it. False with errno set then.
bool clearEmptyFolder(int folder, const std::string& name, const std::string& path) {
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    const int error = errno;
    if (error == ENOTEMPTY || error == EEXIST) {
        std::fprintf(stderr,
                     "files: a folder with files in it stands at '%s', where a file of ours belongs; it is left as "
                     "it is, and the file is not written\n",
                     path.c_str());
        errno = ENOTEMPTY;
    } else {
        errno = error;
    }
    return false;
}

// The components of a name beneath a folder; false for a name that would leave it ("..") or that
// names no entry (empty, absolute).
bool components(const std::string& name, std::vector<std::string>& out) {
    out.clear();
    std::string part;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
    for (size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '/';
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part == "..") return false;
        if (!part.empty() && part != ".") out.push_back(part);
        part.clear();
    }
    return true;
}

bool equalNoCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return !a[i] && i == b.size();
}

// The spelling of `name` on the disk: the exact name when something is there, else the first
// entry in byte order that matches without regard to case (only folders, when `wantFolder`: the
// run folder holds both the program "Pelmo" and its data folder "pelmo"); the name as given when
// nothing matches.
std::string spelling(int folder, const std::string& name, bool wantFolder) {
    if (kindAt(folder, name) != EntryKind::Missing) return name;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return name;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return name;
    }
    std::vector<std::string> hits;
    while (const dirent* e = ::readdir(dir)) {
        if (!equalNoCase(e->d_name, name)) continue;
        if (wantFolder && kindAt(::dirfd(dir), e->d_name) != EntryKind::Folder) continue;
        hits.emplace_back(e->d_name);
    }
    ::closedir(dir);
    if (hits.empty()) return name;
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

long openat2Beneath(int folder, const char* name, int flags) {
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return ::syscall(SYS_openat2, folder, name, &how, sizeof how);
}

// A kernel without openat2 answers ENOSYS; a sandbox whose system-call filter predates it answers
// EPERM for every call, which a real refusal of one name never does for the folder itself.
bool openat2Refused(int folder, int error) {
    if (error == ENOSYS) return true;
    if (error != EPERM) return false;
    const long probe = openat2Beneath(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(static_cast<int>(probe));
        return false;
    }
    return errno == EPERM || errno == ENOSYS;
}

// One lookup beneath `folder` that follows no link and never leaves it.
int openBeneath(int folder, const std::string& name, int flags) {
    if (g_openat2.load(std::memory_order_relaxed)) {
        const long fd = openat2Beneath(folder, name.c_str(), flags);
        if (fd >= 0) return static_cast<int>(fd);
        const int error = errno;
        if (!openat2Refused(folder, error)) {
            errno = error;
            return -1;
        }
        g_openat2.store(false, std::memory_order_relaxed);
    }
    // Without openat2 the callers hand one component at a time; O_NOFOLLOW keeps a link there out.
    if (name.find('/') != std::string::npos) {
        errno = EXDEV;
        return -1;
    }
    return ::openat(folder, name.c_str(), flags | O_NOFOLLOW);
}

// A large file goes to the disk a block at a time as it is written (see writeWhole).
constexpr size_t kFlushBlockBytes = size_t{1} << 20;

// Writes every byte, syncs (through `sync` when given, which may take the wait elsewhere) and closes
// the descriptor; false with errno set on any shortfall. A
// thread waiting for the disk cannot be ended, and the process's end waits for it: a whole large
// file synced at once beside another program's heavy writing held the game's exit for a second.
// So each block's write-back is started once it is written and the one before it waited for: no
// wait is longer than a block's, and the closing sync finds little left.
bool writeWhole(int fd, const void* data, size_t size, const std::function<bool(int)>* sync = nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    size_t started = 0;  // bytes whose write-back has been started
    size_t settled = 0;  // bytes whose write-back has been waited for
    bool ok = true;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, bytes + done, std::min(size - done, kFlushBlockBytes));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
        if (size <= kFlushBlockBytes || (done - started < kFlushBlockBytes && done < size)) continue;
        // Hints only (a file system without them is synced whole below), so their answers do not count.
        (void)::sync_file_range(fd, static_cast<off_t>(started), static_cast<off_t>(done - started),
                                SYNC_FILE_RANGE_WRITE);
        if (started > settled)
            (void)::sync_file_range(fd, static_cast<off_t>(settled), static_cast<off_t>(started - settled),
                                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        settled = started;
        started = done;
    }
    ok = ok && (sync && *sync ? (*sync)(fd) : ::fsync(fd) == 0);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

void say(const std::string& where, EntryKind kind, const char* outcome) {
    std::fprintf(stderr, "files: %s stands at '%s', where a folder of ours belongs; %s\n", describeKind(kind),
                 where.c_str(), outcome);
}

}  // namespace

EntryKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    if (S_ISFIFO(mode)) return EntryKind::Pipe;
    if (S_ISSOCK(mode)) return EntryKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryKind::Device;
    return EntryKind::Other;
}

const char* describeKind(EntryKind kind) {
    switch (kind) {
    case EntryKind::Missing: return "nothing";
    case EntryKind::File: return "a file";
    case EntryKind::Folder: return "a folder";
    case EntryKind::Link: return "a symbolic link";
    case EntryKind::Pipe: return "a named pipe";
    case EntryKind::Socket: return "a socket";
    case EntryKind::Device: return "a device";
    case EntryKind::Other: return "something other than a file";
    }
    return "something other than a file";
}

void setOpenat2ForTesting(bool available) { g_openat2 = available; }

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

Folder Folder::open(const std::string& path) {
    Folder folder;
    folder.fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd_ >= 0) folder.path_ = withSlash(path);
    return folder;
}

Folder Folder::openMade(const std::string& path, mode_t mode) {
    // The folders above are the system's to arrange: made when missing, followed when linked.
    const std::string whole = withSlash(path);
    for (size_t slash = whole.find('/', 1); slash != std::string::npos; slash = whole.find('/', slash + 1)) {
        const std::string part = whole.substr(0, slash);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) break;
    }
    return open(path);
}

Folder Folder::holding(const std::string& path, std::string& name) {
    const size_t cut = path.find_last_of("/\\");
    name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!path.empty() && path[0] == '/') return open(path.substr(0, cut + 1));
    if (cut == std::string::npos) return open(std::string());
    return open(std::string()).sub(path.substr(0, cut));
}

bool Folder::locate(const std::string& name, bool make, mode_t mode, Folder& parent, std::string& leaf) const {
    std::vector<std::string> parts;
    if (fd_ < 0 || !components(name, parts) || parts.empty()) {
        errno = fd_ < 0 ? EBADF : EINVAL;
        return false;
    }
    leaf = parts.back();
    parts.pop_back();
    Folder at;
    at.fd_ = ::dup(fd_);
    at.path_ = path_;
    if (at.fd_ < 0) return false;
    if (!parts.empty()) {
        std::string joined;
        for (const std::string& p : parts) joined += (joined.empty() ? "" : "/") + p;
        at = sub(joined, make, mode);
        if (!at.valid()) return false;
    }
    leaf = spelling(at.fd_, leaf, false);
    parent = std::move(at);
    return true;
}

Folder Folder::sub(const std::string& name, bool make, mode_t mode) const {
    Folder out;
    std::vector<std::string> parts;
    if (fd_ < 0 || !components(name, parts)) {
        errno = fd_ < 0 ? EBADF : EINVAL;
        return out;
    }
    // The exact spelling in one lookup; a miss (another case, a folder to make) walks.
    if (g_openat2.load(std::memory_order_relaxed) && !make && !parts.empty()) {
        std::string joined;
        for (const std::string& p : parts) joined += (joined.empty() ? "" : "/") + p;
        const int fd = openBeneath(fd_, joined, kFolderFlags);
        if (fd >= 0) {
            out.fd_ = fd;
            out.path_ = path_ + joined + "/";
            return out;
        }
        // Refused by the kernel itself (no openat2, or a filter that blocks it): walked instead.
        if (errno != ENOENT && g_openat2.load(std::memory_order_relaxed)) return out;
    }
    int at = ::dup(fd_);
    if (at < 0) return out;
    std::string path = path_;
    for (const std::string& part : parts) {
        std::string real = spelling(at, part, true);
        int next = openBeneath(at, real, kFolderFlags);
        if (next < 0 && make) {
            const EntryKind kind = kindAt(at, real);
            if (kind == EntryKind::Missing) {
                if (::mkdirat(at, part.c_str(), mode) == 0 || errno == EEXIST) {
                    real = part;
                    next = openBeneath(at, part, kFolderFlags);
                }
            } else if (kind != EntryKind::Folder) {
                // Never entered and never taken for ours: what a link there points at stays out
                // of reach, and the player learns why nothing is written.
                say(path + real, kind, "nothing is written beneath it");
                errno = kind == EntryKind::Link ? ELOOP : ENOTDIR;
            }
        }
        const int error = errno;
        ::close(at);
        if (next < 0) {
            errno = error;
            return out;
        }
        at = next;
        path += real + "/";
    }
    out.fd_ = at;
    out.path_ = path;
    return out;
}

EntryKind Folder::kindOf(const std::string& name) const {
    Folder parent;
    std::string leaf;
    if (!locate(name, false, 0, parent, leaf)) return EntryKind::Missing;
    return kindAt(parent.fd_, leaf);
}

std::string Folder::realName(const std::string& name) const {
    std::vector<std::string> parts;
    if (fd_ < 0 || !components(name, parts)) return name;
    std::string out;
    int at = ::dup(fd_);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string real = at >= 0 ? spelling(at, parts[i], i + 1 < parts.size()) : parts[i];
        out += (out.empty() ? "" : "/") + real;
        if (at >= 0 && i + 1 < parts.size()) {
            const int next = openBeneath(at, real, kFolderFlags);
            ::close(at);
            at = next;
        }
    }
    if (at >= 0) ::close(at);
    return out;
}

std::string Folder::pathOf(const std::string& name) const { return path_ + realName(name); }

int Folder::openRead(const std::string& name, uint64_t* size) const {
    Folder parent;
    std::string leaf;
    if (!locate(name, false, 0, parent, leaf)) return -1;
    // Looked at before the open, so a pipe is never opened at all (its writer would take the open
    // for a reader), and again on the descriptor, since the name may change hands between the two;
    // the open never waits (a pipe swapped in, a device).
    const EntryKind kind = kindAt(parent.fd_, leaf);
    if (kind != EntryKind::File) {
        errno = kind == EntryKind::Missing ? ENOENT : EINVAL;
        return -1;
    }
    const int fd = ::openat(parent.fd_, leaf.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

bool Folder::readFile(const std::string& name, std::vector<uint8_t>& out, uint64_t limit) const {
    out.clear();
    uint64_t size = 0;
    const int fd = openRead(name, &size);
    if (fd < 0) return false;
    if (size > limit) {
        ::close(fd);
        errno = EFBIG;
        return false;
    }
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
    bool ok = true;
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // A file that grew while it was read is not what was measured.
    uint8_t more = 0;
    if (ok && ::read(fd, &more, 1) != 0) ok = false;
    const int error = errno;
    ::close(fd);
    if (!ok) {
        out.clear();
        errno = error ? error : EIO;
    }
    return ok;
}

int Folder::createNew(const std::string& name, const char* suffix, bool replaceTaken, std::string& made) const {
    made.clear();
    Folder parent;
    std::string leaf;
    if (!locate(name, true, 0700, parent, leaf)) return -1;
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const std::string usual = leaf + (suffix ? suffix : "");
    const size_t cut = name.find_last_of("/\\");
    const std::string folderPart = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    int fd = ::openat(parent.fd_, usual.c_str(), kFlags, 0666);
    if (fd >= 0 || errno != EEXIST) {
        if (fd >= 0) made = folderPart + usual;
        return fd;
    }
    if (replaceTaken) {
        // Whatever takes the name again between the clearing and the open makes the open fail,
        // never opens it.
        const bool cleared = kindAt(parent.fd_, usual) == EntryKind::Folder
                                 ? clearEmptyFolder(parent.fd_, usual, parent.pathOf(usual))
                                 : removeBeneath(parent.fd_, usual, false);
        if (!cleared) return -1;
        fd = ::openat(parent.fd_, usual.c_str(), kFlags, 0666);
        if (fd >= 0) made = folderPart + usual;
        return fd;
    }
    std::random_device device;
    for (int attempt = 0; attempt < 64; ++attempt) {
        char unique[20];
        std::snprintf(unique, sizeof unique, ".%08x", static_cast<unsigned>(device()));
        fd = ::openat(parent.fd_, (usual + unique).c_str(), kFlags, 0666);
        if (fd >= 0) {
            made = folderPart + usual + unique;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool Folder::replaceFile(const std::string& name, const void* data, size_t size) const {
    return replaceFile(name, data, size, ReplaceSteps{});
}

bool Folder::replaceFile(const std::string& name, const void* data, size_t size, const ReplaceSteps& steps) const {
    Folder parent;
    std::string leaf;
    if (!locate(name, true, 0700, parent, leaf)) return false;
    std::string temp;
    const int fd = parent.createNew(leaf, steps.tempSuffix ? steps.tempSuffix : ".tmp", true, temp);
    if (fd < 0) return false;
    bool ok = writeWhole(fd, data, size, &steps.sync);
    int error = errno;
    // A folder at the name would refuse the rename: an empty one goes, one with anything in it stays.
    if (ok && kindAt(parent.fd_, leaf) == EntryKind::Folder && !clearEmptyFolder(parent.fd_, leaf, parent.pathOf(leaf))) {
        ok = false;
        error = errno;
    }
    if (ok) {
        bool asked = false;
        bool renamed = false;  // the temporary file now stands at the name
        const std::function<bool()> rename = [&] {
            asked = true;
            renamed = ::renameat(parent.fd_, temp.c_str(), parent.fd_, leaf.c_str()) == 0;
            if (!renamed) error = errno;
            return renamed;
        };
        ok = steps.commit ? steps.commit(rename) : rename();
        if (!ok && !asked) error = ECANCELED;
        if (renamed) {
            if (!ok) errno = error;
            return ok;
        }
    }
    if (!ok) {
        ::unlinkat(parent.fd_, temp.c_str(), 0);
        errno = error;
    }
    return ok;
}

bool Folder::writeNew(const std::string& name, const void* data, size_t size) const {
    std::string made;
    const int fd = createNew(name, "", true, made);
    if (fd < 0) return false;
    if (writeWhole(fd, data, size)) return true;
    // A file cut short never stays to pass for a written one.
    const int error = errno;
    clear(made);
    errno = error;
    return false;
}

bool Folder::rename(const std::string& from, const std::string& to) const { return renameTo(from, *this, to); }

bool Folder::renameTo(const std::string& from, const Folder& toFolder, const std::string& to) const {
    Folder fromParent, toParent;
    std::string fromLeaf, toLeaf;
    if (!locate(from, false, 0, fromParent, fromLeaf) || !toFolder.locate(to, true, 0700, toParent, toLeaf))
        return false;
    if (kindAt(toParent.fd_, toLeaf) == EntryKind::Folder && kindAt(fromParent.fd_, fromLeaf) != EntryKind::Folder &&
        !clearEmptyFolder(toParent.fd_, toLeaf, toParent.pathOf(toLeaf)))
        return false;
    return ::renameat(fromParent.fd_, fromLeaf.c_str(), toParent.fd_, toLeaf.c_str()) == 0;
}

bool Folder::clear(const std::string& name, bool sparingHeld) const {
    Folder parent;
    std::string leaf;
    if (!locate(name, false, 0, parent, leaf)) return errno == ENOENT;
    return removeBeneath(parent.fd_, leaf, sparingHeld);
}

bool Folder::clearAtFileName(const std::string& name) const {
    Folder parent;
    std::string leaf;
    if (!locate(name, false, 0, parent, leaf)) return errno == ENOENT;
    if (kindAt(parent.fd_, leaf) == EntryKind::Folder) return clearEmptyFolder(parent.fd_, leaf, parent.pathOf(leaf));
    return removeBeneath(parent.fd_, leaf, false);
}

bool Folder::list(std::vector<Entry>& out) const {
    out.clear();
    if (fd_ < 0) return false;
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.push_back({e->d_name, kindAt(::dirfd(dir), e->d_name)});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

}  // namespace platform
