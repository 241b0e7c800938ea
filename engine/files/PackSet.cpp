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
#include <unordered_set>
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

// As much of [offset, offset + length) of the pack as the file holds: fewer bytes than `length`
// when it ends before (or a read fails).
uint64_t preadUpTo(int fd, uint64_t offset, uint64_t length, unsigned char* out) {
    uint64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint64_t>(got);
    }
    return done;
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
std::string g_checkRecord;

// A folder's listing (or a pack's passed checks) may be kept only once its last change is this far
// behind: file times move in clock steps as coarse as the file system keeps them (whole seconds on
// some, two seconds on FAT), so a change in the same step as an earlier one would not move the
// time. The change time is the one compared: any change of a folder's entries or of a file's bytes
// or times moves it, and nobody can set it back (the modification time, which unpackers and copies
// restore, can).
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

void PackSet::setCheckRecord(const std::string& path) { g_checkRecord = path; }

void PackSet::setFolderProbe(const FolderProbe* probe) { g_probe = probe; }

uint64_t PackSet::folderListings() const { return roots_ ? roots_->listings() : 0; }

PackSet::PackSet() = default;
PackSet::~PackSet() { unmountAll(); }

namespace {

// The names in a folder, so that each pack name is found under any case as the path resolution
// would find it: its own spelling first, else the first in sorted order.
struct FolderNames {
    std::unordered_map<std::string, std::string> byLowered;  // lowered -> first spelling in sorted order
    std::unordered_set<std::string> spelled;                  // every name as it is spelled
};

// False when the folder cannot be listed.
bool listByLoweredName(const std::string& folder, FolderNames& out) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        out.spelled.insert(e->d_name);
        const auto [it, fresh] = out.byLowered.emplace(loweredAscii(e->d_name), e->d_name);
        if (!fresh && std::strcmp(e->d_name, it->second.c_str()) < 0) it->second = e->d_name;
    }
    ::closedir(d);
    return true;
}

}  // namespace

void PackSet::mount(const char* shortName) {
    // A second mount replaces the packs rather than listing each one twice.
    packs_.clear();
    index_.clear();
    refused_.clear();
    if (roots_) roots_->forget();
    base_ = shortName ? shortName : "";
    // One listing of the packs' folder answers for all 32 numbers, most of them missing, where a
    // case-blind resolution of each name would list the folder once for every missing one.
    const size_t slash = base_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : platform::resolvePath(base_.substr(0, slash + 1));
    FolderNames names;
    const bool listed = listByLoweredName(folder, names);
    for (unsigned n = 0; n < kMaxPacks; ++n) {
        char fileName[300];
        std::snprintf(fileName, sizeof fileName, "%s%u.apk", base_.c_str(), n);
        std::string path = platform::toSlashes(fileName);
        if (listed) {
            const std::string own = path.substr(slash == std::string::npos ? 0 : slash + 1);
            const auto it = names.byLowered.find(loweredAscii(own));
            if (it == names.byLowered.end()) continue;  // missing under every case
            path = folder + (names.spelled.count(own) ? own : it->second);
        } else {
            path = platform::resolvePath(path);
        }
        mountOne(fileName, path, static_cast<int>(n));
    }
    applyCheckRecord();
}

void PackSet::applyCheckRecord() {
    const std::vector<checked::PackRecord> record =
        g_checkRecord.empty() ? std::vector<checked::PackRecord>() : checked::load(g_checkRecord);
    const int64_t now = nowNanoseconds();
    for (const std::unique_ptr<Pack>& pack : packs_) {
        pack->passed.assign(pack->entries.size(), false);
        pack->settled = checked::identify(pack->handle->fd(), static_cast<uint32_t>(pack->entries.size()), pack->identity) &&
                        now - pack->identity.changedNs >= kSettledNanoseconds;
        if (!pack->settled) continue;
        for (const checked::PackRecord& r : record)
            if (r.identity == pack->identity && r.checked.size() == pack->entries.size()) pack->passed = r.checked;
    }
}

void PackSet::saveCheckRecord() {
    if (!recordChanged_ || g_checkRecord.empty()) return;
    recordChanged_ = false;
    std::vector<checked::PackRecord> record;
    for (const std::unique_ptr<Pack>& pack : packs_)
        if (pack->settled) record.push_back({pack->identity, pack->passed});
    if (!checked::save(g_checkRecord, record)) debugPrint("Packs: the record of checked entries could not be written");
}

bool PackSet::mountOne(const std::string& fileName, const std::string& path, int number) {
    uint64_t size = 0;
    std::FILE* f = platform::openRegularStream(path, "rb", &size);
    if (!f) {
        if (errno == EINVAL) debugPrint("Pack %s rejected: not a file", fileName.c_str());
        if (errno != ENOENT) refused_.push_back({fileName, openFault(errno), number});
        return false;
    }
    auto pack = std::make_unique<Pack>();
    std::string why;
    std::vector<std::string> dropped;
    if (!pack::readDirectory(f, size, pack->entries, why, &dropped)) {
        debugPrint("Pack %s rejected: %s", fileName.c_str(), why.c_str());
        refused_.push_back({fileName, "is damaged: " + why, number});
        std::fclose(f);
        return false;
    }
    for (const std::string& name : dropped)
        debugPrint("Pack %s: entry %.200s refused: its name leaves its folder", fileName.c_str(), name.c_str());
    pack->fileName = fileName;
    pack->number = number;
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
    saveCheckRecord();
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

void PackSet::reportDamagedEntry(const Pack& pack, const pack::Entry& entry, const char* fault) {
    const std::string why = "entry " + entry.name + " " + fault;
    debugPrint("Pack %s: %s", pack.fileName.c_str(), why.c_str());
    if (g_damageHandler) g_damageHandler(pack.fileName.c_str(), why.c_str());
}

ResFile* PackSet::openEntry(const Pack& pack, const pack::Entry& entry) {
    auto* window = new EntryWindow{pack.handle, entry.offset, entry.length, 0, {}};
    // An entry of a pack without checksums is served as the layout always served it, and one
    // that passed its check in an unchanged pack is served as read.
    if (mustCheck(pack, entry)) {
        const char* fault = nullptr;
        // Left uninitialised: every byte is read over.
        window->bytes.reset(new (std::nothrow) unsigned char[entry.length ? entry.length : 1]);
        if (!window->bytes || preadUpTo(pack.handle->fd(), entry.offset, entry.length, window->bytes.get()) < entry.length)
            fault = "is cut short";
        else if (!passesCheck(pack, entry, window->bytes.get()))
            fault = "does not match its CRC-32";
        if (fault) {
            delete window;
            reportDamagedEntry(pack, entry, fault);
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

ResFile* PackSet::lookupIn(const char* folder, const char* name, const char* mode, PackedHit* packedIn) {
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
    if (packedIn) {
        *packedIn = {owner, e};
        return nullptr;
    }
    return openEntry(*owner, *e);
}

bool PackSet::exists(const char* name) {
    // A packed entry is there whatever its bytes: they are checked when a loader reads them, so
    // asking after a large one does not read it whole.
    int packNumber = -1;
    return findSource(name, packNumber);
}

bool PackSet::findSource(const char* name, int& packNumber) {
    PackedHit packed;
    ResFile* f = lookupIn(base_.c_str(), name, "r", &packed);
    if (f) f->close();
    packNumber = packed.pack ? packed.pack->number : -1;
    return f || packed.pack;
}

bool PackSet::readWhole(const char* folder, const char* name, std::vector<uint8_t>& out) {
    out.clear();
    PackedHit packed;
    ResFile* file = lookupIn(folder, name, "rb", &packed);
    if (packed.entry) return readEntry(*packed.pack, *packed.entry, out);
    if (!file) return false;
    // One read of the file's own length: no buffer grows by copies. A loose file that grew since
    // it was measured is read on to its end.
    out.resize(file->length());
    out.resize(out.empty() ? 0 : file->read(out.data(), 1, out.size()));
    uint8_t buffer[65536];
    size_t n;
    while ((n = file->read(buffer, 1, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    file->close();
    return true;
}

bool PackSet::readEntry(const Pack& pack, const pack::Entry& entry, std::vector<uint8_t>& out) {
    const bool check = mustCheck(pack, entry);
    out.resize(entry.length);
    const uint64_t got = preadUpTo(pack.handle->fd(), entry.offset, entry.length, out.data());
    // An entry of a pack without checksums is served as the layout always served it: what there is.
    if (!g_checkEntries || !entry.checked) {
        out.resize(got);
        return true;
    }
    const char* fault = got < entry.length                            ? "is cut short"
                        : check && !passesCheck(pack, entry, out.data()) ? "does not match its CRC-32"
                                                                         : nullptr;
    if (!fault) return true;
    out.clear();
    reportDamagedEntry(pack, entry, fault);
    return false;
}

bool PackSet::mustCheck(const Pack& pack, const pack::Entry& entry) const {
    if (!g_checkEntries || !entry.checked) return false;
    const size_t i = static_cast<size_t>(&entry - pack.entries.data());
    if (!pack.settled || i >= pack.passed.size() || !pack.passed[i]) return true;
    // A pass holds only for the file as it was: a write since (which moves its change time) or a
    // cut voids every pass of the pack. (A file renamed over it is another file: the mount goes on
    // reading the one it opened, and the next mount finds no pass for the new one.)
    checked::Identity now;
    if (checked::identify(pack.handle->fd(), pack.identity.entryCount, now) && now == pack.identity) return false;
    pack.passed.assign(pack.passed.size(), false);
    pack.settled = false;
    return true;
}

bool PackSet::passesCheck(const Pack& pack, const pack::Entry& entry, const unsigned char* bytes) {
    crcCheckedBytes_ += entry.length;
    if (crc::update(0, bytes, entry.length) != entry.crc) return false;
    const size_t i = static_cast<size_t>(&entry - pack.entries.data());
    if (pack.settled && i < pack.passed.size() && !pack.passed[i]) {
        pack.passed[i] = true;
        recordChanged_ = true;
    }
    return true;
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
