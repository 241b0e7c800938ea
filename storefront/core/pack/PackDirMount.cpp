// The start-up mounting of the program's, the data folder's, the bundles' and the zip packs.
#include <cstdio>
#include <string>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FolderUtil.h"
#include "storefront/core/os/ModulePath.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

// Set by the first LoadPacksInFolder so that any later call is refused until ResetPackMounting
// clears it.
bool g_mounted = false;
void (*g_reporter)(const char*, int, int) = nullptr;

// An empty path means ProgramFile asks the system for the module path instead.
CRefString& ModulePath() {
    static CRefString path;
    return path;
}

void Report(const char* text) {
    if (g_reporter) g_reporter(text, 1, 0);
}

std::string ProgramFile() {
    if (!ModulePath().IsEmpty()) return ModulePath().c_str();
    char buffer[4096];
    // If that lookup fails the empty string is returned, and MountTopLevel then refuses it.
    return GetModulePath(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Mounted at the top of a new group, read now, opened verbatim.
bool MountTopLevel(const char* path) {
    // Each call starts its own group at "/", and its directory is read immediately.
    return path && *path && CPackDirectory::Instance().AddPack(path, true, 0, "/", false, kFileVerbatim);
}

}  // namespace

void SetPackModulePath(const char* path) { ModulePath() = path ? path : ""; }

void SetPackStatusReporter(void (*reporter)(const char*, int, int)) { g_reporter = reporter; }

// Returns mounting to its start state, so LoadPacksInFolder may run again.
void ResetPackMounting() {
    CPackDirectory::Instance().UnmountAll();
    PacksEnabled() = false;
    DataRoot() = ".";
    g_mounted = false;
}

bool LoadPacksInFolder(const char* dataFolder, uint32_t kind, bool skipZipScan) {
    if (g_mounted) {
        std::fprintf(stderr, "[files] packs are already mounted\n");
        return false;
    }
    g_mounted = true;
    const char* folder = dataFolder ? dataFolder : "";
    bool enabled = false;
    // Kinds 0 and 2 mount top-level packs, but only kind 0 lists the ".RED" bundles. For kind 2
    // the counter stays at zero and the table is empty.
    if (kind == 0 || kind == 2) {
        DataRoot() = ".";
        CFileSpec bundles;
        bundles.SetNameAndExtension("./", "RED");
        bundles.SetFlags(2);
        CFileCountVisitor counter;
        if (kind == 0) EnumerateFiles(counter, bundles, kFileVerbatim);
        CFileNameTable table(80, counter.GetCount(), 79, false);
        if (kind == 0) {
            EnumerateFiles(table, bundles, kFileVerbatim);
            table.SortNoCase();
        }
        // The program file is tried first. Folder ".ZIP" is tried only if that fails, then ".DAT":
        // folder "data" tries "data.ZIP" and then "data.DAT". Each bundle is then mounted as a
        // newer group.
        enabled = MountTopLevel(ProgramFile().c_str());
        if (!enabled) {
            CRefString pack(folder);
            pack.Append(".ZIP");
            enabled = MountTopLevel(pack.c_str());
            if (!enabled) {
                pack = folder;
                pack.Append(".DAT");
                enabled = MountTopLevel(pack.c_str());
            }
        }
        for (uint32_t i = 0; i < table.GetCount(); ++i)
            if (MountTopLevel(table.GetName(i))) enabled = true;
        if (enabled) PacksEnabled() = true;
    }
    DataRoot() = folder;
    if (skipZipScan) return true;

    Report("Enumerating Zip Files");
    CFileSpec spec;
    spec.SetNameAndExtension("", "zip");
    spec.SetFlags(0);
    CFileList zips;
    zips.Scan(spec, 0);
    if (zips.GetCount() == 0) {
        Report("No zip files found");
        return true;
    }
    Report("Opening Zip Files and Retreiving File Lists");
    for (uint32_t i = 0; i < zips.GetCount(); ++i) {
        const CRefString& name = zips.GetName(i);
        CRefString mount;
        // The mount folder is the zip name without its four-character extension plus "/", so
        // "music.zip" mounts at "music/". The first zip starts a new group, the rest join it, and
        // all are read lazily.
        mount.Assign(name.c_str(), name.Length() - 4);
        mount += '/';
        if (!CPackDirectory::Instance().AddPack(name.c_str(), i == 0, 1, mount.c_str(), true, 0)) {
            CRefString text;
            text.Format("Unable to open zip file %s %s . May be damaged file.", mount.c_str(), name.c_str());
            // A zip that cannot be opened stops the program.
            folderutil::FatalStop("Bad Zip file", text.c_str());
        }
        PacksEnabled() = true;
    }
    Report("Done Opening Zip Files and Retreiving File Lists");
    return true;
}
