// The binding's choice of library folder and file by the program's layout and the version rule.
#include "lib/LibraryChoice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include "lib/BindingState.h"
#include "lib/UpdateInstall.h"
#include "platform/Path.h"
#include "platform/process/StopSignals.h"
#include "platform/Signature.h"
#include "platform/files/BlockRead.h"
#include "platform/files/Folder.h"
#include "platform/files/UserFolders.h"
#include "platform/files/VersionRecord.h"

namespace ombinding {

namespace {

constexpr const char* kLibraryName = "Ombrisk.dll";
constexpr const char* kServicePack = "Kelvane.dat";
constexpr const char* kServiceVersionEntry = "Resources/Kelvane.version.txt";
// Packs beside the library are small; anything larger is not one of them. A library is checked
// whole in memory, so it is held to the bound of every signed file.
constexpr uint64_t kMaxPackBytes = 64u << 20;
constexpr uint64_t kMaxLibraryBytes = platform::kMaxSignedFileBytes;

// The first bytes of a pack (a zip's first local header).
constexpr uint8_t kPackMagic[] = {'P', 'K', 3, 4};

platform::StopCheck g_checkHook;

// Judged by its size (and a pack by its first bytes) before anything else is read, then read in
// blocks for the check, a stop signal answered between them: a planted file of any size never
// holds the start, and one cut meanwhile fails the check instead of faulting the game. False with
// the reason in `why`.
bool signedFile(const std::string& path, uint64_t limit, const uint8_t* magic, std::string& why) {
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(path, leaf);
    platform::BlockFile file;
    std::vector<uint8_t> signature;
    const auto stop = [] { return (g_checkHook && g_checkHook()) || platform::stopSignalled(); };
    if (folder.valid() && file.open(folder, leaf, limit) && (!magic || file.startsWith(magic, sizeof kPackMagic)) &&
        folder.readFile(leaf + ".sig", signature, 1024) && verifyUpdateSignature(file, signature, stop))
        return true;
    why = "'" + path + "' ";
    if (file.failure() == platform::ReadFailure::TooLarge)
        why += "is larger than " + std::to_string(limit >> 20) + " MiB, the most it may hold";
    else if (file.failure() != platform::ReadFailure::None)
        why += platform::describeReadFailure(file.failure());
    else
        why += "carries no valid signature";
    return false;
}

}  // namespace

void setLibraryCheckHookForTesting(platform::StopCheck hook) { g_checkHook = std::move(hook); }

namespace {

// The stamp of what stands at `path`, the file itself (a link is no library of an install's).
bool stampOf(const std::string& path, FileStamp& out) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = static_cast<uint64_t>(st.st_size);
    out.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

bool vouched(const BindingState& s, const std::string& library) {
    FileStamp now;
    return s.vouchedLibrary.inode != 0 && stampOf(library, now) && now == s.vouchedLibrary;
}

}  // namespace

void vouchForInstalledLibrary(BindingState& s, const std::vector<std::string>& switchedIn) {
    s.vouchedLibrary = FileStamp{};
    const std::string players = platform::resolvePath(s.libraryFolder + kLibraryName);
    for (const std::string& path : switchedIn)
        if (platform::resolvePath(path) == players && stampOf(path, s.vouchedLibrary)) return;
}

namespace {

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

int32_t packVersion(const std::string& packPath, const char* entryName) {
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(platform::toSlashes(packPath), leaf);
    uint64_t size = 0;
    const int fd = folder.valid() ? folder.openRead(leaf, &size) : -1;
    if (fd < 0) return 0;
    int32_t v = 0;
    const bool read = size <= kMaxPackBytes && platform::readPackVersion(fd, size, entryName, v);
    ::close(fd);
    return read && v > 0 && v < INT32_MAX ? v : 0;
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
    if (platform::Folder::holding(players, leaf).kindOf(leaf) == platform::EntryKind::Missing) return installed;
    const std::string playersPack = s.libraryFolder + kServicePack;
    std::string why;
    if ((!vouched(s, players) && !signedFile(players, kMaxLibraryBytes, nullptr, why)) ||
        !signedFile(playersPack, kMaxPackBytes, kPackMagic, why)) {
        std::fprintf(stderr, "Pelmo: the updated storefront library in %s does not verify (%s); the installed one is used\n",
                     s.libraryFolder.c_str(), why.c_str());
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
