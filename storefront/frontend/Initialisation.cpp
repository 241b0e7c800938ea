// The exports that start and end the library's life: omdll_Initialize, omdll_ShutDown,
// omdll_IsASystemUpdateRequired, and the preparation of the first visit between them.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/OmbriskApi.h"
#include "platform/Path.h"
#include "platform/files/Folder.h"
#include "platform/RegularFile.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/CFileSpec.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/core/os/ModulePath.h"
#include "storefront/core/os/NumericRoutines.h"
#include "storefront/core/os/OsMessageBox.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/core/pack/PackDirectory.h"
#include "storefront/frontend/ApiCallFrame.h"
#include "storefront/frontend/Initialisation.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/CNameValueStore.h"
#include "storefront/frontend/MenuPreparation.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/SetupValues.h"
#include "storefront/frontend/ValueExports.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/download/HttpWarmUp.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/Font/CFontBitmap.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/toolkit/theme/CJWindowAlphaTheme.h"

namespace {

constexpr int kForcedFailureMode = 2;
const char* const kWritabilityTestFile = "TestDestinationReadibility.txt";

const char* const kOldLibText =
    "Your application is using an old version of the Ombrisk.lib file. Please contact Quenlow to obtain the "
    "latest version of the SDK.";
const char* const kForcedFailureText =
    "This was a forced OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL runtime error for test purposes.";
const char* const kModuleNameText = "An internal call to GetModuleFileName failed.";
const char* const kNotWritableText =
    "A test to see if we could write a file the the 'Ombrisk' folder failed. Maybe the application is being run "
    "from a CD or some other read only media.";

// The library's own file as an absolute path, taken when the image is loaded: the loader may have
// been given a path relative to a folder that is no longer current by the time a call comes.
std::string& LibraryFile() {
    static std::string file;
    return file;
}

// The library's entry point: the host record learns the module handle (the image's base address)
// as soon as the image is loaded, and the library's file is resolved while the folder the loader
// resolved it against is still the current one.
__attribute__((constructor)) void StoreLibraryModuleHandle() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&omdll_Initialize), &info) == 0) return;
    CHostWindow::Instance().m_Module = info.dli_fbase;
    if (!info.dli_fname || !*info.dli_fname) return;
    if (char* real = realpath(info.dli_fname, nullptr)) {
        LibraryFile() = real;
        std::free(real);
    }
}

}  // namespace

OMBRISK_EXPORT void ombrisk_SetLibraryFile(const char* path) {
    if (path && path[0] == '/') LibraryFile() = path;
}

namespace {

// The file of the module named by the host record, absolute.
bool LibraryModulePath(std::string* out) {
    Dl_info info{};
    const void* module = CHostWindow::Instance().m_Module;
    if (!module || dladdr(module, &info) == 0 || !info.dli_fname || !*info.dli_fname) return false;
    std::string path = LibraryFile();
    if (path.empty()) {
        // Not resolved at load: a name the loader kept absolute is still good; a relative one is
        // not, since the current folder may have moved since.
        if (info.dli_fname[0] != '/') return false;
        path = info.dli_fname;
    }
    if (path.size() > 259) return false;
    out->swap(path);
    return true;
}

// Every "*.ZIP" and "*.DAT" pack of the folder, mounted at the top in one new group.
void MountPacksOfFolder(const char* folder) {
    CFileSpec spec;
    spec.SetFolder(folder);
    spec.AddExtension("ZIP");
    spec.AddExtension("DAT");
    spec.SetFlags(2);
    CFileList packs;
    packs.Scan(spec, kFileVerbatim);
    for (uint32_t i = 0; i < packs.GetCount(); ++i)
        if (CPackDirectory::Instance().AddPack(packs.GetNameText(i), i == 0, 0, "/", false, kFileVerbatim))
            PacksEnabled() = true;
}

void MountPack(const char* path) {
    // An installed update's copy, when it is the one in force, in place of the shipped pack.
    const std::string place = OwnPlace(path);
    path = place.c_str();
    if (CFileBuf::Exists(path, kFileVerbatim | kFileRead) &&
        CPackDirectory::Instance().AddPack(path, true, 0, "/", false, kFileVerbatim))
        PacksEnabled() = true;
}

// Reads go back to the disk alone until packs are mounted again.
void UnmountPacks() {
    CPackDirectory::Instance().UnmountAll();
    PacksEnabled() = false;
}

int16_t Fail(CKelvaneState& s, const char* text, int16_t code) {
    s.SetInitialising(false);
    s.SetSetUp(false);
    SetLastErrorText(text);
    return code;
}

}  // namespace

// The folder tested is the one the library writes to: its own in the run folder, the player's in
// an install (whose own folder is read-only by design). An install whose player folder cannot be
// made or takes no new file (a disk out of room or inodes, a player over quota) still shows its
// catalogue from the install, said once on standard error; only its downloads and updates fail,
// each with its page.
bool TestFolderIsWritable() {
    if (LibraryIsInstalled() && PlayerLibraryFolder().empty()) return true;
    // Made new beneath the folder's handle, as every temporary file is: a link or a file already at
    // the name is taken away, never opened, so nothing outside the folder is ever emptied through it.
    const platform::Folder folder = platform::Folder::open(LibraryIsInstalled() ? PlayerLibraryFolder() : "");
    // An empty folder at the name holds nothing of anyone's and goes; one with anything in it is
    // left as it is, a line names it, and the test fails as an unwritable folder's does.
    std::string made;
    const int fd = folder.valid() ? folder.createNew(kWritabilityTestFile, "", true, made) : -1;
    if (fd >= 0) {
        ::close(fd);
        folder.clear(made);
        return true;
    }
    if (!LibraryIsInstalled()) return false;
    static bool said = false;
    if (!said)
        std::fprintf(stderr, "Ombrisk: the player folder %s takes no new file (%s); the catalogue shows from the "
                     "install, and downloads and updates cannot be kept\n",
                     PlayerLibraryFolder().c_str(), std::strerror(errno));
    said = true;
    return true;
}

OMBRISK_EXPORT int16_t omdll_Initialize(int32_t ApplicationID, const char* ApplicationName, int32_t ChannelID,
                                        float ApplicationPrice, uint16_t DebugBuild, int32_t LibVersion) {
    const std::string params = TraceParams("%d, %s, %d, %f, %d, %d", ApplicationID,
                                           ApplicationName ? ApplicationName : "(null)", ChannelID,
                                           static_cast<double>(ApplicationPrice), DebugBuild, LibVersion);
    CApiCallFrame frame("omdll_Initialize", CApiCallFrame::kSwitchFolder, &params);
    frame.RepeatParametersWhenFinished();
    CKelvaneState& s = GetKelvaneState();
    // The library's folder is entered before anything is read, so every registry value of this
    // call comes from the library's own key store, on the first call as on later ones.
    std::string modulePath;
    const bool haveModule = LibraryModulePath(&modulePath);
    if (haveModule) {
        SetModulePath(modulePath.c_str());
        SetCurrentDirectoryToModuleFolder();
    }
    SetLastErrorText(nullptr);
    s.SetInitialising(true);
    s.SetLibVersion(LibVersion);
    if (LibVersion < OM_LIB_VERSION) {
        ShowMessageBox("Bad Lib Version", kOldLibText);
        return Fail(s, kOldLibText, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
    }
    s.SetDebugBuild(DebugBuild != 0);
    bool found = false;
    const int32_t registryMode = static_cast<int32_t>(setupvalues::ReadProductDword("DebugMode", &found));
    s.SetDebugMode(found ? registryMode : 0);
    if (s.GetDebugMode() == 0 && s.IsDebugBuild())
        s.SetDebugMode(1);
    else if (s.GetDebugMode() != 0 && s.IsDebugBuild())
        ReportAPIUsageError(false, "Application was built with debug mode ON.");
    ReportAPIUsageError(ApplicationName != nullptr,
                        "OM_Initialize: 'ApplicationName' parameter must contain the application name.");
    s.SetInitialised(true);
    if (s.GetDebugMode() == kForcedFailureMode)
        return Fail(s, kForcedFailureText, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
    if (!haveModule) return Fail(s, kModuleNameText, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
    s.SetFirstSetUpPending(true);
    s.SetApplication(ApplicationID, ApplicationName, ApplicationPrice, ChannelID,
                     setupvalues::ChannelInForce(ApplicationID, ChannelID));
    s.SetAlwaysConnected(setupvalues::ReadProductDword("AlwaysConnected", &found) == 1 && found);
    s.SetFirstSharedUpdateAttemptDone(
        setupvalues::ReadGameDword(ApplicationID, "DoneFirstSharedUpdateAttempt", &found) == 1 && found);
    if (!TestFolderIsWritable()) return Fail(s, kNotWritableText, OM_ERROR_CODE_DESTINATION_NOT_WRITABLE);
    // A process killed during a download had no chance to delete its partial file.
    if (!IsWebDownloadRunning()) RemoveStaleDownloads("Update");
    // Reading the lists afresh frees the frames and fonts a session's windows draw with. A session
    // still running is a caller's mistake: it ends first, as a shut-down ends it, and the game's
    // loop sees it complete at its next check. The menu's windows, the transfers they drive and
    // the toolkit's pointers into the lists go before the lists do; the next session builds them
    // again.
    if (s.WasSessionEntered()) {
        ReportAPIUsageError(!s.IsSessionActive(),
                            "OM_Initialize: Called during a menu session. The session was ended first.");
        if (s.IsSessionActive()) s.EndMenuSession();
        SetMenuMouseSeen(false);
        CancelWebDownloads();
        ReleaseMenuSession();
    }
    // A staging still running is left to end on its own: it reads nothing of the lists.
    StopStaging();
    // What was made ahead of a visit was made of the lists about to be read afresh.
    DropMenuPreparation();
    // A second omdll_Initialize without omdll_ShutDown would mount every pack again, and the store
    // would keep pairs of the lists about to be read afresh.
    CNameValueStore::Instance().Clear();
    UnmountPacks();
    MountPacksOfFolder(OwnPlace("Kelvane").c_str());
    // Lists scan again on next use, so they see the packs just mounted.
    MakeCatalogueLists();
    GetResourceListRegistry().RelocateAll();
    CActiveIds::SetVersionList(&GetAssetVersionFiles());
    MountPack("Application.dat");
    EnsureChannelDataFile();
    MountPack("Channel.dat");
    SetDisplayBitDepth(16);
    InitFastMathTables();
    // Skins and font files name these classes only in their text.
    CJWindowAlphaTheme::GetStaticClassInfo();
    CFontBitmapData::GetStaticClassInfo();
    s.SetInitialising(false);
    s.SetSetUp(true);
    return OM_ERROR_CODE_NONE;
}

OMBRISK_EXPORT void omdll_ShutDown() {
    CApiCallFrame frame("omdll_ShutDown", CApiCallFrame::kSwitchFolder);
    CKelvaneState& s = GetKelvaneState();
    ReportNotInitialised("OM_ShutDown");
    if (s.WasSessionEntered()) {
        // A session that ended before its first frame (taken away for an install the moment it
        // opened) had no frame whose changes to ask for.
        ReportAPIUsageError(s.WasRectangleCountUsed() || !s.DrewAFrame(),
                            "OM_ShutDown: We detected that OM_GetNumberOfRectsToUpdate was never called. We "
                            "recommended that the update rect system is used to ensure fast GUI response.");
        // A life that ends for an install it staged, or that follows one that failed, may have
        // had its frames drawn whole for it: that says nothing of how the game draws.
        if (!s.IsUpdateRequired() && !s.WasToldOfFailedUpdate())
            ReportAPIUsageError(s.WasMinimalDrawUsed() || !s.DrewMoreThanOneFrame(),
                                "OM_ShutDown: We detected that OM_DrawNextFrameIntoBuffer was never called with "
                                "'DrawType' set to 'OM_DRAW_TYPE_MINIMAL'. We recommended that the update rect "
                                "system is used to ensure fast GUI response.");
    }
    // A session still running ends as the player would end it: its pages close and the game's
    // input goes back to the game.
    if (s.IsSessionActive()) s.EndMenuSession();
    SetMenuMouseSeen(false);
    DropMenuPreparation();
    CancelWebDownloads();
    s.ResetAtShutDown();
    // The menu's windows hold fonts and pictures of the lists, so they go before the lists do.
    ReleaseMenuSession();
    // A staging still running is left to end on its own (it reads nothing of the library's state):
    // a shut-down, a close or a stop signal never waits for a disk.
    StopStagingAtShutDown();
    // So is the web client's loading, a compiled picture's write and a value's write; their code
    // stays loaded for them.
    if (IsHttpWarmingUp() || IsCacheFileWriteRunning() || IsRegistryWriteBehindRunning())
        KeepLibraryLoadedForAWorker();
    // The store and the active identifiers point into the lists, so they let go first; a later
    // omdll_Initialize mounts and reads everything afresh.
    CNameValueStore::Instance().Clear();
    CActiveIds::SetVersionList(nullptr);
    GetResourceListRegistry().ReleaseAll();
    UnmountPacks();
    FreeValueText();
}

OMBRISK_EXPORT uint8_t ombrisk_PrepareVisit(int32_t budgetMicroseconds, int32_t displayWidth, int32_t displayHeight) {
    CApiCallFrame frame("ombrisk_PrepareVisit", CApiCallFrame::kSwitchFolder);
    return ContinueMenuPreparation(std::chrono::microseconds(budgetMicroseconds > 0 ? budgetMicroseconds : 0),
                                   displayWidth, displayHeight)
               ? 1
               : 0;
}

OMBRISK_EXPORT uint8_t omdll_IsASystemUpdateRequired() {
    CApiCallFrame frame("omdll_IsASystemUpdateRequired", CApiCallFrame::kStayInGameFolder);
    return GetKelvaneState().IsUpdateRequired() ? 1 : 0;
}
