// The program's layout from its marker file, and the player's folders by the XDG Base Directory rules.
#include "platform/files/UserFolders.h"

#include <pwd.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/OwnEnvironment.h"
#include "platform/RegularFile.h"
#include "platform/files/Folder.h"

// Where the install rules put the data and library folders, relative to the program's folder (set
// by the build from GNUInstallDirs, so a relocated install keeps working).
#ifndef PELMO_DATA_FROM_PROGRAM
#define PELMO_DATA_FROM_PROGRAM "../share/pelmo/"
#endif
#ifndef PELMO_LIBRARY_FROM_PROGRAM
#define PELMO_LIBRARY_FROM_PROGRAM "../lib/pelmo/"
#endif

namespace platform {

namespace {

const InstallPlaces* g_testPlaces = nullptr;

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The real path of a program named as exec saw it: with a '/' relative to the folder it started
// in (still the working folder this early), else found on PATH as the shell found it.
std::string realProgramPath(const char* named) {
    if (!named || !*named) return {};
    std::string path = named;
    if (path.find('/') == std::string::npos) {
        const char* search = std::getenv("PATH");
        std::string list = search ? search : "";
        path.clear();
        for (size_t from = 0; from <= list.size();) {
            size_t end = list.find(':', from);
            if (end == std::string::npos) end = list.size();
            const std::string candidate = withSlash(list.substr(from, end - from).empty() ? "." : list.substr(from, end - from)) + named;
            if (::access(candidate.c_str(), X_OK) == 0) {
                path = candidate;
                break;
            }
            from = end + 1;
        }
        if (path.empty()) return {};
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string lookUpProgramFile() {
    // The kernel's link names the real file, every link followed; without /proc (a container or a
    // sandbox that mounts none) the name exec was given, which the kernel hands every program.
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return realProgramPath(reinterpret_cast<const char*>(::getauxval(AT_EXECFN)));
}

// The marker is a small regular file whose first line is the marker text; a pipe or a folder at
// its name, or other text, is no marker.
bool markerHolds(const std::string& path) {
    std::FILE* f = openRegularStream(path, "rb");
    if (!f) return false;
    char text[64] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    const size_t want = std::strlen(kInstallMarkerText);
    return n >= want && std::memcmp(text, kInstallMarkerText, want) == 0 &&
           (n == want || text[want] == '\n' || text[want] == '\r');
}

// The folder named by a path with "..", as the kernel sees it, so that the folders the game hands
// on (to the library, in messages) are plain.
std::string realFolder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    return real ? withSlash(real.get()) : folder;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    // Without HOME the account's own entry names it.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

struct KindRule {
    const char* variable;
    const char* fromHome;
};

KindRule ruleOf(UserKind kind) {
    switch (kind) {
    case UserKind::Config: return {"XDG_CONFIG_HOME", ".config"};
    case UserKind::Data: return {"XDG_DATA_HOME", ".local/share"};
    case UserKind::State: return {"XDG_STATE_HOME", ".local/state"};
    case UserKind::Cache: return {"XDG_CACHE_HOME", ".cache"};
    }
    return {"XDG_DATA_HOME", ".local/share"};
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What keeps a folder from being made at `path`, as the player is told it.
std::string standingThere(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "something stands where a folder belongs";
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0) return "a link to nothing stands where a folder belongs";
        // A link to a folder is refused all the same: what is ours is never reached through one.
        return S_ISDIR(target.st_mode) ? "a link to another folder stands where a folder of ours belongs"
                                       : "a link to something other than a folder stands where a folder belongs";
    }
    return std::string(describeKind(kindOfMode(st.st_mode))) + " stands where a folder belongs";
}

// Makes every missing folder of `path` (absolute, ending in '/') with mode 0700.
bool makeFolders(const std::string& path, std::string& why) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (isFolder(part)) continue;
        if (::mkdir(part.c_str(), 0700) == 0) continue;
        const int error = errno;
        if (error == EEXIST && isFolder(part)) continue;
        why = part + ": " + (error == EEXIST ? standingThere(part) : std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

// Kept in plain static storage, which no destructor touches and an unloaded copy of this layer (the
// storefront library's) leaves nothing of: a worker the game left running (an update's staging)
// still asks for the player folders, named after the program, while the process ends.
std::string programFile() {
    static char file[PATH_MAX];
    static std::once_flag found;
    std::call_once(found, [] {
        const std::string path = lookUpProgramFile();
        if (path.size() < sizeof file) std::memcpy(file, path.c_str(), path.size() + 1);
    });
    return file;
}

std::string programFolder() {
    const std::string path = programFile();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

InstallPlaces readInstallPlaces(const std::string& programFolder, const std::string& dataFromProgram,
                                const std::string& libraryFromProgram) {
    InstallPlaces places;
    places.program = withSlash(programFolder);
    places.data = places.program;
    places.library = places.program;
    const std::string data = places.program + withSlash(dataFromProgram);
    if (!markerHolds(data + kInstallMarkerName)) return places;
    places.layout = Layout::Installed;
    places.data = realFolder(data);
    places.library = realFolder(places.program + withSlash(libraryFromProgram));
    return places;
}

const InstallPlaces& installPlaces() {
    if (g_testPlaces) return *g_testPlaces;
    static const InstallPlaces places =
        readInstallPlaces(programFolder(), PELMO_DATA_FROM_PROGRAM, PELMO_LIBRARY_FROM_PROGRAM);
    return places;
}

bool enterDataFolder() {
    const std::string& folder = installPlaces().data;
    return folder != "./" && ::chdir(folder.c_str()) == 0;
}

void setInstallPlacesForTesting(const InstallPlaces* places) { g_testPlaces = places; }

void setFolderName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    // Overwritten, not kept: the program's own name holds over one left in the environment by
    // whatever started it.
    (void)setOwnVariable(kFolderNameVariable, name.c_str(), false);
}

std::string folderName() {
    const char* handed = std::getenv(kFolderNameVariable);
    if (handed && *handed && !std::strchr(handed, '/') && std::strcmp(handed, ".") != 0 &&
        std::strcmp(handed, "..") != 0)
        return handed;
    const std::string file = programFile();
    std::string name = file.substr(file.rfind('/') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string userBaseFolder(UserKind kind) {
    const KindRule rule = ruleOf(kind);
    // A relative value is invalid by the rules and is passed over.
    const char* value = std::getenv(rule.variable);
    if (value && value[0] == '/') return withSlash(value);
    const std::string home = homeFolder();
    if (home.empty()) return {};
    return withSlash(withSlash(home) + rule.fromHome);
}

std::string userFolder(UserKind kind) {
    const std::string base = userBaseFolder(kind);
    const std::string name = folderName();
    if (base.empty() || name.empty()) return {};
    return base + name + "/";
}

namespace {

// What stands at the first name of `sub` beneath `base` that is no folder, as the player is told it.
std::string blockedAt(const std::string& base, const std::string& sub) {
    std::string path = withSlash(base);
    for (size_t from = 0; from <= sub.size();) {
        size_t end = sub.find('/', from);
        if (end == std::string::npos) end = sub.size();
        const std::string part = sub.substr(from, end - from);
        from = end + 1;
        if (part.empty()) continue;
        path += part;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return path + ": " + standingThere(path);
        path += '/';
    }
    return path + ": " + std::strerror(errno);
}

// The program's folder below `base` is the system's arrangement with the program's name, made by
// its path; what the program names beneath it is reached beneath its handle, never through a link.
Folder madeBeneath(const std::string& base, const std::string& sub, std::string& why) {
    if (base.empty()) {
        why = "no home folder is known (HOME is not set)";
        return {};
    }
    const std::string top = withSlash(base);
    if (!makeFolders(top, why)) return {};
    Folder folder = Folder::open(top);
    if (!folder.valid()) {
        why = top + ": " + std::strerror(errno);
        return {};
    }
    if (!sub.empty()) {
        folder = folder.sub(sub, true, 0700);
        if (!folder.valid()) {
            why = errno == ELOOP || errno == ENOTDIR ? blockedAt(top, sub) : top + sub + ": " + std::strerror(errno);
            return {};
        }
    }
    if (::faccessat(folder.fd(), ".", W_OK | X_OK, 0) != 0) {
        why = folder.path() + ": " + std::strerror(errno);
        return {};
    }
    return folder;
}

bool madeBeneath(const std::string& base, const std::string& sub, std::string& folder, std::string& why) {
    folder.clear();
    const Folder made = madeBeneath(base, sub, why);
    if (!made.valid()) return false;
    folder = made.path();
    return true;
}

}  // namespace

bool makeUserFolder(UserKind kind, const std::string& sub, std::string& folder, std::string& why) {
    return madeBeneath(userFolder(kind), sub, folder, why);
}

Folder openUserFolder(UserKind kind, const std::string& sub, std::string& why) {
    return madeBeneath(userFolder(kind), sub, why);
}

bool makeBaseFolder(UserKind kind, const std::string& sub, std::string& folder, std::string& why) {
    return madeBeneath(userBaseFolder(kind), sub, folder, why);
}

Folder openOwnFolder(const std::string& path, bool make) {
    const std::string whole = withSlash(path);
    for (const UserKind kind : {UserKind::Data, UserKind::Config, UserKind::State, UserKind::Cache}) {
        const std::string base = userBaseFolder(kind);
        if (base.size() < 2 || whole.compare(0, base.size(), base) != 0) continue;
        Folder top = make ? Folder::openMade(base) : Folder::open(base);
        const std::string rest = whole.substr(base.size());
        if (!top.valid() || rest.empty()) return top;
        return top.sub(rest, make);
    }
    return make ? Folder::openMade(path, 0700) : Folder::open(path);
}

}  // namespace platform
