// Mounting ".apk" packs and the one resource lookup: base folder, numbered folders, then packs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/AsciiCase.h"
#include "engine/files/FileState.h"
#include "engine/base/Reports.h"
#include "engine/files/Crc32.h"
#include "engine/files/ResFile.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace {

// A packed entry's stream: reads stay inside [offset, offset + length) of the pack file, so the
// runtime's line and formatted readers stop at the entry's end, not the pack's. A checked entry
// is served from the bytes its check read, so what a loader gets is what was checked, whatever
// happens to the pack file afterwards. An unchecked one reads the mounted pack through its one open
// descriptor at positions of its own, so several entries read independently without opening the
// pack again; the descriptor lives while any entry or the mount holds it.
struct EntryWindow {
    std::shared_ptr<PackSet::PackHandle> pack;  // null when `bytes` holds the entry
    uint64_t offset;
    uint64_t length;
    uint64_t pos;
    std::unique_ptr<unsigned char[]> bytes;
};

ssize_t windowRead(void* cookie, char* buffer, size_t size) {
    auto* w = static_cast<EntryWindow*>(cookie);
    if (w->pos >= w->length) return 0;
    const uint64_t left = w->length - w->pos;
    const size_t want = size < left ? size : static_cast<size_t>(left);
    if (!w->pack) {
        std::memcpy(buffer, w->bytes.get() + w->pos, want);
        w->pos += want;
        return static_cast<ssize_t>(want);
    }
    ssize_t got;
    do {
        got = ::pread(w->pack->fd(), buffer, want, static_cast<off_t>(w->offset + w->pos));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    w->pos += static_cast<uint64_t>(got);
    return got;
}

int windowSeek(void* cookie, off64_t* where, int whence) {
    auto* w = static_cast<EntryWindow*>(cookie);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(w->pos)
                                                              : static_cast<int64_t>(w->length);
    const int64_t target = base + *where;
    if (target < 0 || target > static_cast<int64_t>(w->length)) return -1;
    w->pos = static_cast<uint64_t>(target);
    *where = target;
    return 0;
}

int windowClose(void* cookie) {
    delete static_cast<EntryWindow*>(cookie);
    return 0;
}

// The whole of [offset, offset + length) of the pack; false when the file ends before it.
bool readWhole(int fd, uint64_t offset, uint64_t length, std::unique_ptr<unsigned char[]>& out) {
    // Left uninitialised: every byte is read over.
    out.reset(new (std::nothrow) unsigned char[length ? length : 1]);
    if (!out) return false;
    uint64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out.get() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

// Names from data may not climb out of the folder they are looked up in.
bool staysInFolder(const char* name) {
    while (*name == '/' || *name == '\\') ++name;
    return platform::staysInside(".", name);
}

}  // namespace

namespace {
PackSet* g_current = nullptr;
PackSet::DamageHandler g_damageHandler = nullptr;
bool g_checkEntries = true;

// A folder's listing may be kept only once its last change is this far behind the listing: file
// times move in clock steps as coarse as the file system keeps them (whole seconds on some, two
// seconds on FAT), so a change in the same step as an earlier one would not move the time. The
// change time is the one compared: any change of the folder's entries or of its times moves it,
// and nobody can set it back (the modification time, which unpackers and copies restore, can).
constexpr int64_t kSettledNanoseconds = 2'000'000'000;

const PackSet::FolderProbe* g_probe = nullptr;

int folderStatus(const char* path, struct stat* out) { return g_probe ? g_probe->status(path, out) : ::stat(path, out); }

int64_t nowNanoseconds() {
    if (g_probe) return g_probe->nowNanoseconds();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// What keeps a pack file from opening, as the error box words it.
std::string openFault(int error) {
    return error == ENOENT  ? "is missing"
           : error == EINVAL ? "is not a file"
                             : std::string("cannot be read: ") + std::strerror(error);
}

}  // namespace

// Which loose roots exist beside the base folder: the folder and its numbered twins all sit in
// one parent folder, so one listing of it spares each lookup a case-blind search per candidate.
// A root missing under every case cannot hold the file, nor can a root that is a plain file hold
// a path below it (the run folder holds the program "Pelmo" beside the packs), so skipping it
// answers as trying it would. The listing is kept while the parent folder is unchanged, so a
// lookup costs one status call, not a listing.
class PackSet::LooseRoots {
public:
    void refresh(const std::string& folder) {
        const size_t slash = folder.rfind('/');
        const size_t parentLength = slash == std::string::npos ? 0 : slash + 1;
        const std::string parent = parentLength == 0 ? "." : platform::resolvePath(folder.substr(0, parentLength));
        struct stat st {};
        const bool known = folderStatus(parent.c_str(), &st) == 0;
        if (kept_ && known && parent == parent_ && parentLength == parentLength_ && st.st_dev == dev_ &&
            st.st_ino == ino_ && nanoseconds(st.st_ctim) == changed_)
            return;
        parent_ = parent;
        parentLength_ = parentLength;
        names_.clear();
        listed_ = kept_ = false;
        DIR* d = ::opendir(parent.c_str());
        if (!d) return;
        ++listings_;
        while (dirent* e = ::readdir(d)) {
            // A link may point at a folder later without its parent changing: it counts as one.
            bool folderLike = e->d_type == DT_DIR || e->d_type == DT_LNK;
            if (e->d_type == DT_UNKNOWN) {
                struct stat entry {};
                folderLike = ::fstatat(dirfd(d), e->d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
                             S_ISDIR(entry.st_mode) || S_ISLNK(entry.st_mode);
            }
            bool& slot = names_[loweredAscii(e->d_name)];
            slot = slot || folderLike;
        }
        ::closedir(d);
        listed_ = true;
        if (known && nowNanoseconds() - nanoseconds(st.st_ctim) >= kSettledNanoseconds) {
            kept_ = true;
            dev_ = st.st_dev;
            ino_ = st.st_ino;
            changed_ = nanoseconds(st.st_ctim);
        }
    }

    // False only when the path's root (its component in the parent folder) exists under no case,
    // or the path goes on below a root that is no folder under any case.
    bool mayHold(const std::string& path) const {
        if (!listed_ || path.size() <= parentLength_) return true;
        const size_t end = path.find_first_of("/\\", parentLength_);
        const std::string root = loweredAscii(path.substr(parentLength_, end == std::string::npos ? std::string::npos : end - parentLength_));
        if (root.empty() || root == "." || root == "..") return true;
        const auto it = names_.find(root);
        if (it == names_.end()) return false;
        return end == std::string::npos || it->second;
    }

    // Forgets the listing, so the next lookup lists the folder again.
    void forget() { listed_ = kept_ = false; }

    uint64_t listings() const { return listings_; }

private:
    std::string parent_;
    size_t parentLength_ = 0;
    bool listed_ = false;
    bool kept_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int64_t changed_ = 0;
    uint64_t listings_ = 0;
    std::unordered_map<std::string, bool> names_;  // lowered name -> a folder (or link) under some case
};

PackSet::PackHandle::~PackHandle() {
    if (file_) std::fclose(file_);
}

PackSet& PackSet::current() {
    if (g_current) return *g_current;
    static PackSet none;
    return none;
}

void PackSet::setCurrent(PackSet* set) { g_current = set; }

void PackSet::setDamageHandler(DamageHandler handler) { g_damageHandler = handler; }

void PackSet::setEntryChecks(bool on) { g_checkEntries = on; }

void PackSet::setFolderProbe(const FolderProbe* probe) { g_probe = probe; }

uint64_t PackSet::folderListings() const { return roots_ ? roots_->listings() : 0; }

PackSet::PackSet() = default;
PackSet::~PackSet() { unmountAll(); }

void PackSet::mount(const char* shortName) {
    // A second mount replaces the packs rather than listing each one twice.
    packs_.clear();
    index_.clear();
    refused_.clear();
    if (roots_) roots_->forget();
    base_ = shortName ? shortName : "";
    for (unsigned n = 0; n < kMaxPacks; ++n) {
        char fileName[300];
        std::snprintf(fileName, sizeof fileName, "%s%u.apk", base_.c_str(), n);
        mountOne(fileName);
    }
}

bool PackSet::mountOne(const std::string& fileName) {
    uint64_t size = 0;
    std::FILE* f = platform::openRegularStream(platform::resolvePath(fileName), "rb", &size);
    if (!f) {
        if (errno == EINVAL) debugPrint("Pack %s rejected: not a file", fileName.c_str());
        if (errno != ENOENT) refused_.push_back({fileName, openFault(errno)});
        return false;
    }
    auto pack = std::make_unique<Pack>();
    std::string why;
    std::vector<std::string> dropped;
    if (!pack::readDirectory(f, size, pack->entries, why, &dropped)) {
        debugPrint("Pack %s rejected: %s", fileName.c_str(), why.c_str());
        refused_.push_back({fileName, "is damaged: " + why});
        std::fclose(f);
        return false;
    }
    for (const std::string& name : dropped)
        debugPrint("Pack %s: entry %.200s refused: its name leaves its folder", fileName.c_str(), name.c_str());
    pack->fileName = fileName;
    pack->handle = std::make_shared<PackHandle>(f);
    // The first pack (and within it the first entry) to hold a name answers for it.
    for (const pack::Entry& e : pack->entries) index_.emplace(loweredAscii(e.name), IndexSlot{pack.get(), &e});
    packs_.push_back(std::move(pack));
    return true;
}

bool PackSet::check(const std::string& fileName, std::string& why) {
    uint64_t size = 0;
    std::FILE* f = platform::openRegularStream(platform::resolvePath(fileName), "rb", &size);
    if (!f) {
        why = openFault(errno);
        return false;
    }
    std::vector<pack::Entry> entries;
    std::string reason;
    bool ok = true;
    if (!pack::readDirectory(f, size, entries, reason)) {
        why = "is damaged: " + reason;
        ok = false;
    }
    std::fclose(f);
    return ok;
}

void PackSet::unmountAll() {
    packs_.clear();
    index_.clear();
    // close() removes each file from the list, so take them from the back.
    while (!open_.empty()) open_.back()->close();
}

ResFile* PackSet::openLoose(const std::string& path, const char* name, const char* mode) {
    uint64_t size = 0;
    // A folder opens for reading on this system, a pipe waits for a writer: neither is a resource.
    std::FILE* f = platform::openRegularStream(platform::resolvePath(path), mode, &size);
    if (!f) return nullptr;
    auto* file = new ResFile();
    file->name_ = name;
    file->offset_ = 0;
    file->length_ = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    file->open_ = true;
    file->inPack_ = false;
    file->stream_ = f;
    file->owner_ = this;
    open_.push_back(file);
    return file;
}

ResFile* PackSet::openEntry(const Pack& pack, const pack::Entry& entry) {
    auto* window = new EntryWindow{pack.handle, entry.offset, entry.length, 0, {}};
    // An entry of a pack without checksums is served as the layout always served it.
    if (g_checkEntries && entry.checked) {
        const char* fault = nullptr;
        if (!readWhole(pack.handle->fd(), entry.offset, entry.length, window->bytes))
            fault = "is cut short";
        else if (crc::update(0, window->bytes.get(), entry.length) != entry.crc)
            fault = "does not match its CRC-32";
        if (fault) {
            delete window;
            const std::string why = "entry " + entry.name + " " + fault;
            debugPrint("Pack %s: %s", pack.fileName.c_str(), why.c_str());
            if (g_damageHandler) g_damageHandler(pack.fileName.c_str(), why.c_str());
            return nullptr;
        }
        window->pack.reset();
    }
    cookie_io_functions_t io{};
    io.read = windowRead;
    io.seek = windowSeek;
    io.close = windowClose;
    std::FILE* stream = fopencookie(window, "r", io);
    if (!stream) {
        delete window;
        return nullptr;
    }
    auto* file = new ResFile();
    file->name_ = entry.name;
    file->packName_ = pack.fileName;
    file->offset_ = entry.offset;
    file->length_ = entry.length;
    file->open_ = true;
    file->inPack_ = true;
    file->stream_ = stream;
    file->owner_ = this;
    open_.push_back(file);
    return file;
}

const pack::Entry* PackSet::findEntry(const std::string& key, const Pack** owner) const {
    const auto it = index_.find(loweredAscii(key));
    if (it == index_.end()) return nullptr;
    *owner = it->second.pack;
    return it->second.entry;
}

ResFile* PackSet::lookup(const char* folder, const char* name, const char* mode) {
    return lookupIn(folder, name, mode, nullptr);
}

ResFile* PackSet::lookupIn(const char* folder, const char* name, const char* mode, bool* packed) {
    if (!folder || !name || !mode) return nullptr;
    if (*folder && !staysInFolder(name)) {
        debugPrint("Resource name %.200s leaves its folder; refused", name);
        return nullptr;
    }
    const std::string key = std::string(folder) + name;
    if (!roots_) roots_ = std::make_unique<LooseRoots>();
    roots_->refresh(folder);
    const LooseRoots& roots = *roots_;
    if (roots.mayHold(key))
        if (ResFile* f = openLoose(key, name, mode)) return f;
    for (int i = 0; i < kMaxFolders; ++i) {
        const std::string numbered = std::string(folder) + std::to_string(i) + name;
        if (!roots.mayHold(numbered)) continue;
        if (ResFile* f = openLoose(numbered, name, mode)) return f;
    }
    const Pack* owner = nullptr;
    const pack::Entry* e = findEntry(key, &owner);
    if (!e) return nullptr;
    if (packed) {
        *packed = true;
        return nullptr;
    }
    return openEntry(*owner, *e);
}

bool PackSet::exists(const char* name) {
    // A packed entry is there whatever its bytes: they are checked when a loader reads them, so
    // asking after a large one does not read it whole.
    bool packed = false;
    ResFile* f = lookupIn(base_.c_str(), name, "r", &packed);
    if (f) f->close();
    return f || packed;
}

bool PackSet::resolvePath(const char* name, std::string& out) {
    if (!name || (!base_.empty() && !staysInFolder(name))) return false;
    auto isFile = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // Joined with one '/' even when the name brings its own, so the path reads as it is.
    const char* rest = name;
    while (*rest == '/' || *rest == '\\') ++rest;
    std::string loose = platform::resolvePath(base_ + "/" + rest);
    if (isFile(loose)) {
        out = loose;
        return true;
    }
    for (int i = 0; i < kMaxFolders; ++i) {
        std::string numbered = platform::resolvePath(base_ + std::to_string(i) + "/" + rest);
        if (isFile(numbered)) {
            out = numbered;
            return true;
        }
    }
    const Pack* owner = nullptr;
    const pack::Entry* e = findEntry(base_ + name, &owner);
    if (!e) e = findEntry(name, &owner);
    if (e) {
        out = owner->fileName + "/" + e->name;
        return true;
    }
    return false;
}

void PackSet::forget(ResFile* file) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
        if (*it == file) {
            open_.erase(it);
            return;
        }
}
