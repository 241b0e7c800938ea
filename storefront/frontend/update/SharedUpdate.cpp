// The shared update between the library folder and the shared folders.
#include "storefront/frontend/update/SharedUpdate.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/Path.h"
#include "platform/files/Folder.h"
#include "platform/files/VersionRecord.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/os/ModulePath.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CActiveIds.h"

namespace {

constexpr const char* kLibrary = "Ombrisk.dll";
constexpr const char* kService = "Kelvane.dat";
constexpr const char* kChannel = "Channel.dat";

std::string Sig(const std::string& path) { return path + updatesig::kSignatureSuffix; }

std::string In(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

void DeleteSigned(const std::string& path) {
    staging::DeleteFile(Sig(path));
    staging::DeleteFile(path);
}

// For a shared copy that could be staged: one that is there but not signed is worth a report. A
// check a stop cut short says nothing of the file.
bool Signed(const std::string& path) {
    if (updatesig::VerifyFile(path)) return true;
    if (!StagingStopAsked() && staging::FileExists(path))
        std::fprintf(stderr, "update: '%s' carries no valid signature; it is not used\n",
                     platform::toSlashes(path).c_str());
    return false;
}

// A folder as a whole path with '/' that ends in '/'.
std::string FolderPath(std::string folder) {
    folder = platform::toSlashes(folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Step 3: the shared library and service pack staged as a pair, or neither.
bool StageSharedService(const std::string& serviceFolder) {
    const std::string library = In(serviceFolder, kLibrary);
    const std::string service = In(serviceFolder, kService);
    const std::string stagedLibrary = std::string("Update/") + kLibrary;
    const std::string stagedService = std::string("Update/") + kService;
    DeleteSigned(stagedLibrary);
    DeleteSigned(stagedService);
    const bool libraryCopied = Signed(library) && updatesig::CopySignedFile(library, stagedLibrary);
    const bool serviceCopied = Signed(service) && updatesig::CopySignedFile(service, stagedService);
    if (libraryCopied && serviceCopied) return true;
    DeleteSigned(stagedLibrary);
    DeleteSigned(stagedService);
    return false;
}

// Step 4: the own pair handed to the other games; only a signed pair is handed on, and a pair that
// could not be written whole is taken away again. The own files are checked quietly: a build that
// was never signed (a developer's) simply has nothing to hand on.
void PushOwnService(const std::string& serviceFolder) {
    if (!updatesig::VerifyFile(kLibrary) || !updatesig::VerifyFile(kService)) return;
    const std::string library = In(serviceFolder, kLibrary);
    const std::string service = In(serviceFolder, kService);
    const bool libraryCopied = updatesig::CopySignedFile(kLibrary, library);
    const bool serviceCopied = updatesig::CopySignedFile(kService, service);
    if (libraryCopied && serviceCopied) return;
    DeleteSigned(library);
    DeleteSigned(service);
}

}  // namespace

bool IsNewerVersion(int32_t offered, int32_t installed) { return installed < offered; }

std::string VersionEntryOf(const char* base) { return std::string("Resources/") + base + ".version.txt"; }

int32_t ReadSharedVersion(const std::string& packPath, const char* entryName) {
    // The pack is read only once its signature holds: a damaged shared pack must not reach the
    // fatal paths that the library's own packs may take.
    if (!staging::FileExists(packPath) || !Signed(packPath)) return 0;
    return ReadPackVersion(packPath, entryName);
}

int32_t ReadPackVersion(const std::string& packPath, const char* entryName) {
    if (!staging::FileExists(packPath)) return 0;
    // Signed or not, it may come from another game's folder: a pack the reader would stop the
    // program over (compressed, damaged) is taken for none, so it is neither read nor staged. Its
    // size and first bytes are judged before the rest is read.
    std::vector<uint8_t> bytes;
    uint64_t unpacked = 0;
    std::string why = "it is no pack of the library's";
    if (!staging::LooksLikePack(packPath) || !staging::ReadFile(packPath, bytes) ||
        !downloadedpack::Check(bytes, unpacked, why)) {
        // A read a stop cut short says nothing of the pack.
        if (StagingStopAsked()) return 0;
        std::fprintf(stderr, "update: '%s' is not used: %s\n", platform::toSlashes(packPath).c_str(), why.c_str());
        return 0;
    }
    return ReadVersionRecord(OwnPlace(packPath), entryName);
}

int32_t ReadVersionRecord(const std::string& packPath, const char* entryName) {
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(platform::resolvePath(FromLibraryFolder(packPath)), leaf);
    uint64_t size = 0;
    const int fd = folder.valid() ? folder.openRead(leaf, &size) : -1;
    if (fd < 0) return 0;
    // The one reader of the record, the binding's as well: what it takes for no record (a brace out
    // of place, a number that is none) counts as no version here too.
    int32_t number = 0;
    const bool read = size <= staging::kMaxFileBytes && platform::readPackVersion(fd, size, entryName, number);
    ::close(fd);
    if (!read) {
        std::fprintf(stderr, "update: '%s' is taken for no version\n", platform::toSlashes(packPath).c_str());
        return 0;
    }
    return number;
}

int32_t InstalledVersion(const char* base, uint32_t current) {
    // The installed pack's own record: an update replaces the pack, while a loose record beside it
    // (which the reader takes before a pack's) would keep the first version for ever, and the
    // library would take its own files, handed on to the shared folder, for newer ones at every
    // start. The current record counts only for a pack that carries none.
    const int32_t installed = ReadPackVersion(std::string(base) + ".dat", VersionEntryOf(base).c_str());
    return installed != 0 ? installed : static_cast<int32_t>(current);
}

StagingPlaces CaptureStagingPlaces() {
    StagingPlaces places;
    char buffer[4096];
    places.libraryFolder = ::getcwd(buffer, sizeof buffer) ? FolderPath(buffer) : std::string();
    places.installed = LibraryIsInstalled();
    // The player's folder is made when first asked for: only an install has one.
    if (places.installed) places.playerFolder = PlayerLibraryFolder();
    places.moduleFile = GetModulePath(buffer, sizeof buffer) ? std::string(buffer) : std::string(kLibrary);
    // Whole paths: the worker has no current folder of its own.
    const auto whole = [&places](const char* folder) {
        const std::string path = FolderPath(folder);
        return path.empty() || path[0] == '/' ? path : places.libraryFolder + path;
    };
    places.serviceFolder = whole(GetKelvaneFolder().c_str());
    places.channelFolder = whole(GetChannelFolder(static_cast<uint32_t>(GetKelvaneState().GetChannelID())).c_str());
    const CActiveIds& current = CActiveIds::Instance();
    places.currentServiceId = current.GetKelvaneId();
    places.currentChannelId = current.GetChannelId();
    places.currentApplicationId = current.GetApplicationId();
    return places;
}

SharedUpdatePlaces CurrentSharedUpdatePlaces() {
    // On the worker, as the main thread found them when the staging started.
    const StagingPlaces fixed = WorkerPlaces() ? *WorkerPlaces() : CaptureStagingPlaces();
    SharedUpdatePlaces places;
    places.serviceFolder = fixed.serviceFolder;
    places.channelFolder = fixed.channelFolder;
    places.ownServiceVersion = InstalledVersion("Kelvane", fixed.currentServiceId);
    places.ownChannelVersion = InstalledVersion("Channel", fixed.currentChannelId);
    places.ownApplicationVersion = InstalledVersion("Application", fixed.currentApplicationId);
    return places;
}

bool PerformSharedSystemUpdate() { return PerformSharedSystemUpdate(CurrentSharedUpdatePlaces()); }

bool PerformSharedSystemUpdate(const SharedUpdatePlaces& places) {
    // A stop comes when a download starts, which lands in "Update/": a stopped check empties
    // nothing there.
    if (StagingStopAsked()) return false;
    // Without an update key (an install, updated by the system's packages) no file can be checked,
    // so none is staged or handed on; the shared copies are another game's business and nothing
    // about them is wrong.
    if (!updatesig::HasPublicKey()) return false;
    staging::ClearFolder("Update");
    bool serviceStaged = false;
    const int32_t sharedService =
        ReadSharedVersion(In(places.serviceFolder, kService), VersionEntryOf("Kelvane").c_str());
    if (IsNewerVersion(sharedService, places.ownServiceVersion)) {
        if (!StageSharedService(places.serviceFolder)) return false;
        serviceStaged = true;
    } else if (IsNewerVersion(places.ownServiceVersion, sharedService)) {
        PushOwnService(places.serviceFolder);
    }
    const std::string sharedChannelPack = In(places.channelFolder, kChannel);
    const int32_t sharedChannel = ReadSharedVersion(sharedChannelPack, VersionEntryOf("Channel").c_str());
    bool channelStaged = false;
    if (IsNewerVersion(sharedChannel, places.ownChannelVersion)) {
        const std::string staged = std::string("Update/") + kChannel;
        DeleteSigned(staged);
        channelStaged = updatesig::CopySignedFile(sharedChannelPack, staged);
        if (!channelStaged) DeleteSigned(staged);
    } else if (IsNewerVersion(places.ownChannelVersion, sharedChannel) && updatesig::VerifyFile(kChannel)) {
        if (!updatesig::CopySignedFile(kChannel, sharedChannelPack)) DeleteSigned(sharedChannelPack);
    }
    if (!channelStaged && !serviceStaged) return false;
    if (BackupCurrentFiles()) return true;
    // Only what this check staged goes: a stopped check may still wind down beside a download
    // that has landed in the same folder.
    for (const char* name : {kLibrary, kService, kChannel}) DeleteSigned(std::string("Update/") + name);
    return false;
}

bool BackupCurrentFiles() {
    staging::ClearFolder("Backup");
    bool ok = true;
    for (const char* name : {kLibrary, kService, "Application.dat", kChannel}) {
        const bool required = name == kLibrary || name == kService;
        if (!required && !staging::FileExists(name)) continue;
        const std::string target = std::string("Backup/") + name;
        ok = staging::CopyFile(name, target) && ok;
        if (staging::FileExists(Sig(name))) ok = staging::CopyFile(Sig(name), Sig(target)) && ok;
    }
    if (!ok) staging::ClearFolder("Backup");
    return ok;
}
