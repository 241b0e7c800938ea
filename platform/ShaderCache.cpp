// Mesa's shader cache folder and whether it can take the cache.
#include "platform/ShaderCache.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/OwnEnvironment.h"

namespace platform {

namespace {

// Mesa's folder name below the base it chose.
constexpr const char* kCacheFolderName = "mesa_shader_cache";
// The index Mesa maps is 1.3 MiB; the room asked leaves the entries after it some as well.
constexpr uint64_t kLeastFreeBytes = 8ull << 20;

const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Mesa asks the account's entry, not HOME.
std::string accountHome() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string below(std::string base, const char* name) {
    if (base.empty() || base.back() != '/') base += '/';
    return base + name;
}

// The folder itself when it stands, else the nearest one above it that does (where Mesa would make
// the rest; a relative path is the working folder's). Empty when the walk finds something else in
// the way (a file, a folder it may not look into).
std::string standingFolder(std::string path, struct statvfs* fs) {
    for (;;) {
        if (::statvfs(path.c_str(), fs) == 0) return path;
        if (errno != ENOENT || path == "/" || path == ".") return {};
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

std::string shaderCacheFolder() {
    if (const char* dir = variable("MESA_SHADER_CACHE_DIR")) return below(dir, kCacheFolderName);
    if (const char* dir = variable("MESA_GLSL_CACHE_DIR")) return below(dir, kCacheFolderName);
    if (const char* dir = variable("XDG_CACHE_HOME")) return below(dir, kCacheFolderName);
    const std::string home = accountHome();
    if (home.empty()) return {};
    return below(below(home, ".cache"), kCacheFolderName);
}

bool cacheRoomOf(const std::string& folder, CacheRoom* room) {
    *room = CacheRoom{};
    if (folder.empty()) return false;
    struct statvfs fs {};
    const std::string standing = standingFolder(folder, &fs);
    if (standing.empty()) return false;
    room->freeBytes = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
    room->freeFiles = fs.f_favail;
    room->totalFiles = fs.f_files;
    room->writable = !(fs.f_flag & ST_RDONLY) && ::access(standing.c_str(), W_OK | X_OK) == 0;
    return true;
}

bool shaderCacheFits(const CacheRoom& room) {
    if (!room.writable) return false;
    if (room.totalFiles != 0 && room.freeFiles == 0) return false;
    return room.freeBytes >= kLeastFreeBytes;
}

void avoidUnusableShaderCache() {
    // The player's own word on the cache, under either of Mesa's names, stands.
    if (std::getenv("MESA_SHADER_CACHE_DISABLE") || std::getenv("MESA_GLSL_CACHE_DISABLE")) return;
    const std::string folder = shaderCacheFolder();
    CacheRoom room;
    // A path that cannot be looked at is left to Mesa, which then makes no cache of its own.
    if (!cacheRoomOf(folder, &room) || shaderCacheFits(room)) return;
    if (!setOwnVariable("MESA_SHADER_CACHE_DISABLE", "true", true)) return;
    std::fprintf(stderr,
                 "platform: the shader cache folder %s %s; the graphics driver's shader cache is off for this run\n",
                 folder.c_str(), room.writable ? "has no room left" : "cannot be written");
}

}  // namespace platform
