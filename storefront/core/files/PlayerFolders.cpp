// The library's folders in the run folder and in an install (see PlayerFolders.h).
#include "storefront/core/files/PlayerFolders.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/Path.h"
#include "platform/files/UserFolders.h"

namespace {

// The library's folder name below each player folder and below the install's data folder.
constexpr const char* kLibraryFolderName = "Ombrisk";

// On failure, the folder is empty and the cause from makeUserFolder is printed.
std::string MadeFolder(platform::UserKind kind) {
    std::string folder, why;
    if (platform::makeUserFolder(kind, kLibraryFolderName, folder, why)) return folder;
    // Folders of several kinds under one root that refuses them fail alike: each cause is said once.
    static std::mutex lock;
    // Causes already printed, shared by all three kinds. The mutex keeps concurrent first calls
    // from printing one cause twice.
    static std::set<std::string> said;
    const std::lock_guard<std::mutex> held(lock);
    if (said.insert(why).second) std::fprintf(stderr, "Ombrisk: a player folder cannot be made: %s\n", why.c_str());
    return {};
}

bool StartsWithFolder(const std::string& path, const char* folder) {
    const size_t n = std::char_traits<char>::length(folder);
    // A case-free prefix must be followed by a separator: "cache/x" matches "Cache", but "Cache"
    // alone and "Cachex/y" do not.
    return path.size() > n && strncasecmp(path.c_str(), folder, n) == 0 && (path[n] == '/' || path[n] == '\\');
}

std::string Joined(const char* root, const char* path) {
    std::string out = root ? root : "";
    // A null root is treated as empty. A separator goes in unless the root is empty or already
    // ends in one, so "." and "a" give "./a".
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    return out + path;
}

}  // namespace

bool LibraryIsInstalled() { return platform::installPlaces().layout == platform::Layout::Installed; }

std::string LibraryDataFolder(const std::string& moduleFolder) {
    if (!LibraryIsInstalled()) return moduleFolder;
    return platform::installPlaces().data + kLibraryFolderName + "/";
}

const std::string& PlayerLibraryFolder() {
    // The folder is made on the first call only. A failure stays empty for the rest of the
    // process.
    static const std::string folder = MadeFolder(platform::UserKind::Data);
    return folder;
}

const std::string& PlayerConfigFolder() {
    static const std::string folder = MadeFolder(platform::UserKind::Config);
    return folder;
}

const std::string& PlayerCacheFolder() {
    static const std::string folder = MadeFolder(platform::UserKind::Cache);
    return folder;
}

namespace {

platform::Folder OpenPlayerFolder(platform::UserKind kind, const std::string& made) {
    // Outside an install, or when the folder could not be made, this returns a default Folder.
    // Otherwise the folder is reopened on each call.
    if (!LibraryIsInstalled() || made.empty()) return {};
    std::string why;
    platform::Folder folder = platform::openUserFolder(kind, kLibraryFolderName, why);
    if (!folder.valid()) std::fprintf(stderr, "Ombrisk: a player folder cannot be reached: %s\n", why.c_str());
    return folder;
}

}  // namespace

platform::Folder OpenPlayerConfigFolder() { return OpenPlayerFolder(platform::UserKind::Config, PlayerConfigFolder()); }

platform::Folder OpenPlayerCacheFolder() { return OpenPlayerFolder(platform::UserKind::Cache, PlayerCacheFolder()); }

mode_t OwnFolderMode() { return LibraryIsInstalled() ? 0700 : 0755; }

platform::Folder MadeHolding(const platform::Folder& root, std::string& name) {
    // "a/b/c.txt" makes "a/b" beneath the root and leaves "c.txt" in name. A name without a
    // separator gets the root itself through ".".
    const size_t cut = name.find_last_of("/\\");
    if (cut == std::string::npos) return root.sub(".");
    const std::string folder = name.substr(0, cut);
    name = name.substr(cut + 1);
    return root.sub(folder, true, OwnFolderMode());
}

std::string PlayerProgramFilesFolder() { return platform::userBaseFolder(platform::UserKind::Data); }

std::string DataDiskPath(const char* root, const char* path, bool forWrite) {
    if (!path) return Joined(root, "");
    // In an install, a cache path is sent to the player's cache only when that folder exists. A
    // write always goes there. A read goes there only when a regular file stands at that spot,
    // else it falls back to the shipped copy under the root.
    if (!LibraryIsInstalled() || !StartsWithFolder(path, "Cache") || PlayerCacheFolder().empty())
        return Joined(root, path);
    // The cache folder already ends in '/', so "Cache/x.bin" becomes "<cache>/Cache/x.bin".
    if (forWrite || platform::Folder::open(PlayerCacheFolder()).isFile(path)) return PlayerCacheFolder() + path;
    return Joined(root, path);
}

bool IsCachePath(const char* path) { return path != nullptr && StartsWithFolder(path, "Cache"); }

platform::Folder CacheFileFolder(const char* root, const char* path, bool forWrite, std::string& name) {
    name = path ? path : "";
    if (LibraryIsInstalled() && !PlayerCacheFolder().empty()) {
        platform::Folder own = OpenPlayerCacheFolder();
        // The player's cache is chosen for a write, or for a read only when it already holds the
        // file.
        if (forWrite || own.isFile(name)) return own;
    }
    // The data root is the system's arrangement (the run folder, the install's data folder).
    const std::string top = root && *root && std::string(root) != "." ? platform::resolvePath(root) : std::string();
    return platform::Folder::open(top);
}

std::string OwnWritePath(const std::string& path) {
    // This returns the path unchanged for empty or absolute paths, outside an install, or when the
    // library folder could not be made. Otherwise "Update/a" becomes "<library>/Update/a".
    if (!LibraryIsInstalled() || path.empty() || path[0] == '/' || PlayerLibraryFolder().empty()) return path;
    return PlayerLibraryFolder() + path;
}
