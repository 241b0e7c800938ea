// The binding's choice of library folder and file by the program's layout and the version rule.
#include "lib/LibraryChoice.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include "lib/BindingState.h"
#include "lib/UpdateInstall.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/files/UserFolders.h"

namespace ombinding {

namespace {

constexpr const char* kLibraryName = "Ombrisk.dll";
constexpr const char* kServicePack = "Kelvane.dat";
constexpr const char* kServiceVersionEntry = "Resources/Kelvane.version.txt";
// Packs beside the library are small; anything larger is not one of them.
constexpr uint64_t kMaxPackBytes = 64u << 20;
constexpr uint64_t kMaxLibraryBytes = 512u << 20;

bool readWhole(const std::string& path, uint64_t limit, std::vector<uint8_t>& out) {
    out.clear();
    uint64_t size = 0;
    std::FILE* f = platform::openRegularStream(platform::resolvePath(path), "rb", &size);
    if (!f) return false;
    bool ok = size <= limit;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

bool signedFile(const std::string& path, uint64_t limit) {
    std::vector<uint8_t> data, signature;
    return readWhole(path, limit, data) && readWhole(path + ".sig", 1024, signature) &&
           verifyUpdateSignature(data, signature);
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// The stored bytes of one entry of a zip whose entries are stored (not compressed).
bool storedEntry(const std::vector<uint8_t>& zip, const char* name, std::string& out) {
    constexpr size_t kEndRecord = 22;
    if (zip.size() < kEndRecord) return false;
    size_t end = std::string::npos;
    const size_t lowest = zip.size() > kEndRecord + 0xFFFF ? zip.size() - kEndRecord - 0xFFFF : 0;
    for (size_t at = zip.size() - kEndRecord + 1; at-- > lowest;)
        if (le(zip, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    if (end == std::string::npos) return false;
    const size_t count = le(zip, end + 10, 2);
    size_t at = le(zip, end + 16, 4);
    const size_t nameLength = std::strlen(name);
    for (size_t i = 0; i < count; ++i) {
        if (at + 46 > end || le(zip, at, 4) != 0x02014b50) return false;
        const uint32_t method = le(zip, at + 10, 2);
        const uint32_t size = le(zip, at + 20, 4);
        const size_t n = le(zip, at + 28, 2), extra = le(zip, at + 30, 2), comment = le(zip, at + 32, 2);
        const size_t local = le(zip, at + 42, 4);
        if (at + 46 + n > end) return false;
        if (n == nameLength && std::memcmp(&zip[at + 46], name, n) == 0) {
            if (method != 0 || local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50) return false;
            const size_t data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
            if (data > zip.size() || size > zip.size() - data) return false;
            out.assign(reinterpret_cast<const char*>(&zip[data]), size);
            return true;
        }
        at += 46 + n + extra + comment;
    }
    return false;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

int32_t packVersion(const std::string& packPath, const char* entryName) {
    std::vector<uint8_t> zip;
    std::string text;
    if (!readWhole(packPath, kMaxPackBytes, zip) || !storedEntry(zip, entryName, text)) return 0;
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
    struct stat st {};
    if (::lstat(players.c_str(), &st) != 0) return installed;
    const std::string playersPack = s.libraryFolder + kServicePack;
    if (!signedFile(players, kMaxLibraryBytes) || !signedFile(playersPack, kMaxPackBytes)) {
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
