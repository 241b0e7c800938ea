// The own files and update folders of the library in the run folder and in an install.
#include "storefront/frontend/update/OwnFiles.h"

#include <strings.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/Path.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/os/ModulePath.h"
#include "storefront/frontend/catalogue/CatalogueRecords.h"
#include "storefront/frontend/update/SharedUpdate.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/UpdateSignature.h"

namespace {

constexpr const char* kLibraryName = "Ombrisk.dll";
// The packs beside the library and the base names of their version records.
struct OwnPack {
    const char* file;
    const char* base;
};
constexpr OwnPack kOwnPacks[] = {{"Kelvane.dat", "Kelvane"}, {"Application.dat", "Application"}, {"Channel.dat", "Channel"}};
constexpr const char* kWrittenFolders[] = {"Update", "Backup", "Rollback", "Kelvane"};

// The layout as the staging worker was started with it, or as the library stands on its own thread.
bool Installed() {
    const StagingPlaces* places = WorkerPlaces();
    return places ? places->installed : LibraryIsInstalled();
}

const std::string& PlayerFolder() {
    const StagingPlaces* places = WorkerPlaces();
    return places ? places->playerFolder : PlayerLibraryFolder();
}

std::string WritePath(const std::string& path) {
    if (!Installed() || path.empty() || path[0] == '/' || PlayerFolder().empty()) return path;
    return PlayerFolder() + path;
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool UnderFolder(const std::string& path, const char* folder) {
    const size_t n = std::char_traits<char>::length(folder);
    return path.size() >= n && strncasecmp(path.c_str(), folder, n) == 0 &&
           (path.size() == n || path[n] == '/' || path[n] == '\\');
}

// The version record of a shipped pack, which carries no signature: the install is the system's.
int32_t ShippedVersion(const std::string& path, const char* base) {
    return ReadVersionRecord(FromLibraryFolder(path), VersionEntryOf(base).c_str());
}

// True the first time a path is asked for in this process (the staging worker asks as well).
bool FirstReportOf(const std::string& path) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    return reported.insert(path).second;
}

std::string ModuleFile() {
    if (const StagingPlaces* places = WorkerPlaces()) return places->moduleFile;
    char path[4096];
    return GetModulePath(path, sizeof path) ? std::string(path) : std::string(kLibraryName);
}

}  // namespace

std::string FromLibraryFolder(const std::string& path) {
    const StagingPlaces* places = WorkerPlaces();
    if (!places || (!path.empty() && path[0] == '/')) return path;
    return places->libraryFolder + path;
}

std::string PlayersCopyInForce(const std::string& name) {
    if (!Installed() || PlayerFolder().empty()) return {};
    const std::string own = PlayerFolder() + name;
    if (SameName(name, kLibraryName)) {
        // The binding chose between the two libraries; the one running is the one in force.
        return ModuleFile() == own ? own : std::string();
    }
    for (const OwnPack& pack : kOwnPacks) {
        if (!SameName(name, pack.file)) continue;
        if (!staging::FileExists(own)) return {};
        // An install without an update key takes its updates from the system's packages: a copy of
        // the player's is never in force, and nothing about it is wrong.
        if (!updatesig::HasPublicKey()) return {};
        if (!updatesig::VerifyFile(own)) {
            // A check a stop cut short says nothing of the file. The files are looked up at every
            // use: said once.
            if (!StagingStopAsked() && FirstReportOf(own))
                std::fprintf(stderr, "update: '%s' does not verify with the install's update key; the installed copy is used\n",
                             platform::toSlashes(own).c_str());
            return {};
        }
        const int32_t players = ReadSharedVersion(own, VersionEntryOf(pack.base).c_str());
        return IsNewerVersion(players, ShippedVersion(pack.file, pack.base)) ? own : std::string();
    }
    return {};
}

std::string OwnPlace(const std::string& path) {
    if (!Installed() || path.empty() || path[0] == '/') return FromLibraryFolder(path);
    for (const char* folder : kWrittenFolders)
        if (UnderFolder(path, folder)) return FromLibraryFolder(WritePath(path));
    // A signature goes with its file.
    const bool signature = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".sig") == 0;
    const std::string file = signature ? path.substr(0, path.size() - 4) : path;
    const bool own = SameName(file, kLibraryName) || SameName(file, "Kelvane.dat") ||
                     SameName(file, "Application.dat") || SameName(file, "Channel.dat");
    if (!own) return FromLibraryFolder(path);
    std::string inForce = PlayersCopyInForce(file);
    if (inForce.empty() && SameName(file, kLibraryName)) inForce = ModuleFile();
    if (inForce.empty()) return FromLibraryFolder(path);
    return signature ? inForce + ".sig" : inForce;
}

bool OwnFolderAndName(const std::string& path, std::string& folder, std::string& name) {
    for (const char* written : kWrittenFolders) {
        if (path.empty() || path[0] == '/' || !UnderFolder(path, written)) continue;
        name = path;
        if (Installed() && PlayerFolder().empty()) {
            // The install is the system's (or, relocated into a home, still no place for a
            // player's files): what the library writes has nowhere to go.
            folder.clear();
            return false;
        }
        folder = FromLibraryFolder(Installed() ? PlayerFolder() : std::string());
        return true;
    }
    const std::string place = OwnPlace(path);
    const size_t cut = place.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : place.substr(0, cut + 1);
    name = cut == std::string::npos ? place : place.substr(cut + 1);
    return true;
}
