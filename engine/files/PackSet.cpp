// Mounting ".apk" packs and the one resource lookup: base folder, numbered folders, then packs.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/FileState.h"
#include "engine/base/Reports.h"
#include "engine/files/ResFile.h"
#include "platform/Path.h"

namespace {

// A packed entry's stream: reads and seeks stay inside [offset, offset + length) of the pack file,
// so the runtime's line and formatted readers stop at the entry's end, not the pack's.
struct EntryWindow {
    std::FILE* raw;
    uint64_t offset;
    uint64_t length;
    uint64_t pos;
};

ssize_t windowRead(void* cookie, char* buffer, size_t size) {
    auto* w = static_cast<EntryWindow*>(cookie);
    if (w->pos >= w->length) return 0;
    const uint64_t left = w->length - w->pos;
    const size_t want = size < left ? size : static_cast<size_t>(left);
    if (fseeko(w->raw, static_cast<off_t>(w->offset + w->pos), SEEK_SET) != 0) return -1;
    const size_t got = std::fread(buffer, 1, want, w->raw);
    w->pos += got;
    return static_cast<ssize_t>(got);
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
    auto* w = static_cast<EntryWindow*>(cookie);
    const int rc = std::fclose(w->raw);
    delete w;
    return rc;
}

bool isRegularFile(std::FILE* f, uint64_t* size) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<uint64_t>(st.st_size);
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

// Which loose roots exist beside the base folder: the folder and its numbered twins all sit in
// one parent folder, so one listing of it spares each lookup a case-blind search per candidate
// (33 folder listings for every resource read). A root missing under every case cannot hold the
// file, so skipping it answers as trying it would.
class LooseRoots {
public:
    explicit LooseRoots(const std::string& folder) {
        const size_t slash = folder.rfind('/');
        parentLength_ = slash == std::string::npos ? 0 : slash + 1;
        const std::string parent = parentLength_ == 0 ? "." : platform::resolvePath(folder.substr(0, parentLength_));
        DIR* d = ::opendir(parent.c_str());
        if (!d) return;
        while (dirent* e = ::readdir(d)) names_.push_back(lowered(e->d_name));
        ::closedir(d);
        listed_ = true;
    }

    // False only when the path's root (its component in the parent folder) exists under no case.
    bool mayHold(const std::string& path) const {
        if (!listed_ || path.size() <= parentLength_) return true;
        const size_t end = path.find_first_of("/\\", parentLength_);
        const std::string root = lowered(path.substr(parentLength_, end == std::string::npos ? std::string::npos : end - parentLength_));
        if (root.empty() || root == "." || root == "..") return true;
        return std::find(names_.begin(), names_.end(), root) != names_.end();
    }

private:
    static std::string lowered(std::string t) {
        for (char& c : t) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return t;
    }

    size_t parentLength_ = 0;
    bool listed_ = false;
    std::vector<std::string> names_;
};
}  // namespace

PackSet& PackSet::current() {
    if (g_current) return *g_current;
    static PackSet none;
    return none;
}

void PackSet::setCurrent(PackSet* set) { g_current = set; }

PackSet::~PackSet() { unmountAll(); }

void PackSet::mount(const char* shortName) {
    // A second mount replaces the packs rather than listing each one twice.
    for (auto& p : packs_)
        if (p->stream) std::fclose(p->stream);
    packs_.clear();
    base_ = shortName ? shortName : "";
    for (unsigned n = 0; n < kMaxPacks; ++n) {
        char fileName[300];
        std::snprintf(fileName, sizeof fileName, "%s%u.apk", base_.c_str(), n);
        mountOne(fileName);
    }
}

bool PackSet::mountOne(const std::string& fileName) {
    std::FILE* f = std::fopen(platform::resolvePath(fileName).c_str(), "rb");
    if (!f) return false;
    uint64_t size = 0;
    auto pack = std::make_unique<Pack>();
    std::string why;
    std::vector<std::string> dropped;
    if (!isRegularFile(f, &size) || !pack::readDirectory(f, size, pack->entries, why, &dropped)) {
        debugPrint("Pack %s rejected: %s", fileName.c_str(), why.empty() ? "not a file" : why.c_str());
        std::fclose(f);
        return false;
    }
    for (const std::string& name : dropped)
        debugPrint("Pack %s: entry %.200s refused: its name leaves its folder", fileName.c_str(), name.c_str());
    pack->fileName = fileName;
    pack->stream = f;
    packs_.push_back(std::move(pack));
    return true;
}

bool PackSet::check(const std::string& fileName, std::string& why) {
    std::FILE* f = std::fopen(platform::resolvePath(fileName).c_str(), "rb");
    if (!f) {
        why = errno == ENOENT ? "is missing" : std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    uint64_t size = 0;
    std::vector<pack::Entry> entries;
    std::string reason;
    bool ok = true;
    if (!isRegularFile(f, &size)) {
        why = "is not a file";
        ok = false;
    } else if (!pack::readDirectory(f, size, entries, reason)) {
        why = "is damaged: " + reason;
        ok = false;
    }
    std::fclose(f);
    return ok;
}

void PackSet::unmountAll() {
    for (auto& p : packs_)
        if (p->stream) std::fclose(p->stream);
    packs_.clear();
    // close() removes each file from the list, so take them from the back.
    while (!open_.empty()) open_.back()->close();
}

ResFile* PackSet::openLoose(const std::string& path, const char* name, const char* mode) {
    std::FILE* f = std::fopen(platform::resolvePath(path).c_str(), mode);
    if (!f) return nullptr;
    uint64_t size = 0;
    // A folder opens for reading on this system; it is no resource.
    if (!isRegularFile(f, &size)) {
        std::fclose(f);
        return nullptr;
    }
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
    // Every opened entry gets its own stream, so several entries of one pack read independently.
    std::FILE* raw = std::fopen(platform::resolvePath(pack.fileName).c_str(), "rb");
    if (!raw) return nullptr;
    auto* window = new EntryWindow{raw, entry.offset, entry.length, 0};
    cookie_io_functions_t io{};
    io.read = windowRead;
    io.seek = windowSeek;
    io.close = windowClose;
    std::FILE* stream = fopencookie(window, "r", io);
    if (!stream) {
        std::fclose(raw);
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
    for (const auto& p : packs_)
        for (const pack::Entry& e : p->entries)
            if (strcasecmp(e.name.c_str(), key.c_str()) == 0) {
                *owner = p.get();
                return &e;
            }
    return nullptr;
}

ResFile* PackSet::lookup(const char* folder, const char* name, const char* mode) {
    if (!folder || !name || !mode) return nullptr;
    if (*folder && !staysInFolder(name)) {
        debugPrint("Resource name %.200s leaves its folder; refused", name);
        return nullptr;
    }
    const std::string key = std::string(folder) + name;
    const LooseRoots roots{std::string(folder)};
    if (roots.mayHold(key))
        if (ResFile* f = openLoose(key, name, mode)) return f;
    for (int i = 0; i < kMaxFolders; ++i) {
        const std::string numbered = std::string(folder) + std::to_string(i) + name;
        if (!roots.mayHold(numbered)) continue;
        if (ResFile* f = openLoose(numbered, name, mode)) return f;
    }
    const Pack* owner = nullptr;
    if (const pack::Entry* e = findEntry(key, &owner)) return openEntry(*owner, *e);
    return nullptr;
}

bool PackSet::exists(const char* name) {
    ResFile* f = open(name, "r");
    if (!f) return false;
    f->close();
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
