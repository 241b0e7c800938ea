// The binding's choice of library folder and file by the program's layout and the version rule.
#include "lib/LibraryChoice.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include "lib/BindingState.h"
#include "lib/UpdateInstall.h"
#include "platform/Path.h"
#include "platform/files/Folder.h"
#include "platform/files/StoredEntry.h"
#include "platform/files/UserFolders.h"

namespace ombinding {

namespace {

constexpr const char* kLibraryName = "Ombrisk.dll";
constexpr const char* kServicePack = "Kelvane.dat";
constexpr const char* kServiceVersionEntry = "Resources/Kelvane.version.txt";
// Packs beside the library are small; anything larger is not one of them.
constexpr uint64_t kMaxPackBytes = 64u << 20;
constexpr uint64_t kMaxLibraryBytes = 512u << 20;

// The first bytes of a pack (a zip's first local header).
constexpr uint8_t kPackMagic[] = {'P', 'K', 3, 4};

platform::Folder folderOf(const std::string& path, std::string& leaf) {
    const size_t cut = path.find_last_of('/');
    leaf = cut == std::string::npos ? path : path.substr(cut + 1);
    return platform::Folder::open(cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
}

// Judged by its size (and a pack by its first bytes) before anything else is read, then verified
// over the mapped file as the check reads it, never copied whole into memory first.
bool signedFile(const std::string& path, uint64_t limit, const uint8_t* magic) {
    std::string leaf;
    const platform::Folder folder = folderOf(path, leaf);
    platform::MappedFile file;
    std::vector<uint8_t> signature;
    return folder.valid() && file.open(folder, leaf, limit) && (!magic || file.startsWith(magic, sizeof kPackMagic)) &&
           folder.readFile(leaf + ".sig", signature, 1024) &&
           verifyUpdateSignature(file.data(), file.size(), signature);
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

int32_t packVersion(const std::string& packPath, const char* entryName) {
    std::string leaf;
    const platform::Folder folder = folderOf(platform::toSlashes(packPath), leaf);
    uint64_t size = 0;
    const int fd = folder.valid() ? folder.openRead(leaf, &size) : -1;
    if (fd < 0) return 0;
    std::string text;
    const bool read = size <= kMaxPackBytes && platform::readStoredEntry(fd, size, entryName, 1 << 16, text);
    ::close(fd);
    if (!read) return 0;
    constexpr const char* kKey = "Version Number=";
    const size_t at = text.find(kKey);
    if (at == std::string::npos) return 0;
    const long v = std::strtol(text.c_str() + at + std::strlen(kKey), nullptr, 10);
    return v > 0 && v < INT32_MAX ? static_cast<int32_t>(v) : 0;
}

void chooseLibraryFolders(BindingState& s, const std::string& executableFolder) {
    const platform::InstallPlaces& places = platform::installPlaces();
    if (places.layout != platform::Layout::Installed) {
        s.libraryFolder = executableFolder + "Ombrisk/";
        s.installedLibraryFolder = s.libraryFolder;
        s.keyFolder = s.libraryFolder;
        return;
    }
    s.installedLibraryFolder = withSlash(places.library) + "Ombrisk/";
    s.keyFolder = withSlash(places.data) + "Ombrisk/";
    std::string folder, why;
    if (platform::makeUserFolder(platform::UserKind::Data, "Ombrisk", folder, why)) {
        s.libraryFolder = folder;
    } else {
        // Without the player's folder the installed library runs, and its updates cannot be kept.
        std::fprintf(stderr, "Pelmo: the storefront's updates cannot be kept: %s\n", why.c_str());
        s.libraryFolder = s.installedLibraryFolder;
    }
}

std::string chooseLibraryFile(const BindingState& s) {
    const std::string installed = s.installedLibraryFolder + kLibraryName;
    if (s.libraryFolder == s.installedLibraryFolder) return installed;
    const std::string players = s.libraryFolder + kLibraryName;
    std::string leaf;
    if (folderOf(players, leaf).kindOf(leaf) == platform::EntryKind::Missing) return installed;
    const std::string playersPack = s.libraryFolder + kServicePack;
    if (!signedFile(players, kMaxLibraryBytes, nullptr) || !signedFile(playersPack, kMaxPackBytes, kPackMagic)) {
        std::fprintf(stderr, "Pelmo: the updated storefront library in %s does not verify; the installed one is used\n",
                     s.libraryFolder.c_str());
        return installed;
    }
    const int32_t offered = packVersion(playersPack, kServiceVersionEntry);
    const int32_t shipped = packVersion(s.keyFolder + kServicePack, kServiceVersionEntry);
    // The one version rule of every update path: only a larger version is taken.
    if (shipped < offered) return players;
    std::fprintf(stderr, "Pelmo: the installed storefront library (%d) is as new as the update in %s (%d); it is used\n",
                 shipped, s.libraryFolder.c_str(), offered);
    return installed;
}

}  // namespace ombinding
