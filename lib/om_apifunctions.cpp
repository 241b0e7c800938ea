// Binding the storefront library and the OM_ wrappers around its exports.
#include "lib/om_apifunctions.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/BindingState.h"
#include "lib/LibraryChoice.h"
#include "lib/StagedInstall.h"
#include "lib/UpdateInstall.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessageBox.h"
#include "platform/files/UserFolders.h"
#include "platform/libs/Module.h"
#include "platform/process/TraceMarks.h"

namespace ombinding {

const char* const kExportNames[kExportCount] = {
    "omdll_GetDLLVersionAsString",
    "omdll_GetDLLVersionAsInt",
    "omdll_Initialize",
    "omdll_ShutDown",
    "omdll_EnterMenuSession",
    "omdll_IsTheMenuSessionComplete",
    "omdll_DrawNextFrameIntoBuffer",
    "omdll_GetNumberOfRectsToUpdate",
    "omdll_GetUpdateRect",
    "omdll_HandleWindowsMessage",
    "omdll_SetPalette",
    "omdll_GetValueAsString",
    "omdll_GetValueAsInt",
    "omdll_GetValueAsFloat",
    "omdll_IsASystemUpdateRequired",
    "omdll_GetLastErrorInformation",
};

namespace {

constexpr const char* kLoadFailedText =
    "The Ombrisk.dll file could not be loaded. If could be corrupted or in the wrong location. The correct "
    "location is within the \"Ombrisk\" subfolder which should be in the same folder as the application's exe "
    "file.";

// The last-error text must outlive the call that set it; the longest export name fits easily.
char g_linkErrorText[128];

std::string g_executableFolderOverride;
// The platform's reason for the last failed load, kept beside the text the export would answer.
std::string g_loadFailureDetail;

// Frees the module and forgets every entry point, so that nothing can be called through a
// pointer into an unloaded library.
void unbind() {
    BindingState& s = state();
    s.sessionOpen = false;
    if (s.module) FreeLibrary(s.module);
    s.module = nullptr;
    s.prepareVisit = nullptr;
    s.preparedWidth = 0;
    s.preparedHeight = 0;
    for (void*& e : s.entries) e = nullptr;
}

// Every shared object loaded beside the library (its own dependencies: fonts, pictures, sound)
// is held loaded for the rest of the run. Unloading the library for an install would otherwise take
// them with it, and loading the new one would map and relocate them all again while a frame waits;
// with them held, only the library itself comes and goes.
void holdLibraryDependencies(void* module) {
    static std::set<std::string> held;
    link_map* own = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || !own) return;
    struct Walk {
        const char* own;
        std::set<std::string>* held;
        std::vector<std::string> fresh;
    } walk{own->l_name, &held, {}};
    // The names are taken during the walk and the references after it: the walk holds the
    // loader's list locked, and a dlopen within it waits for the loader's own lock, which another
    // thread's dlopen (the synthesiser's, the web client's) holds while it waits for the list.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* w = static_cast<Walk*>(data);
            const char* name = info->dlpi_name;
            if (!name || !*name || (w->own && std::strcmp(name, w->own) == 0)) return 0;
            if (w->held->insert(name).second) w->fresh.emplace_back(name);
            return 0;
        },
        &walk);
    // A reference taken once and never given back; NOLOAD loads nothing new.
    for (const std::string& name : walk.fresh) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

// A library that pinned itself in memory (a worker of its own outlived its shut-down) stays in the
// loader's list under the name it was loaded by, and the loader answers that name with the pinned
// image even after an install has put a new file there. Such a file is loaded under a name the
// loader has never been given, the same path with "./" steps before the file's name: the loader then
// compares files, so the same file gets the pinned image back and a new one is mapped afresh.
std::string nameBesidePinnedLibrary(const std::string& path) {
    void* pinned = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!pinned) return path;
    dlclose(pinned);
    static int renamedLoads = 0;
    ++renamedLoads;
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    for (int i = 0; i < renamedLoads; ++i) name += "./";
    return name + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// While unbound (the link failed) the wrappers answer as in the failed-update state, which every
// caller already handles; the game never calls through a missing export.
bool broken() {
    const BindingState& s = state();
    return s.failedUpdate || !s.module;
}

}  // namespace

BindingState& state() {
    static BindingState s;
    return s;
}

bool isBound() { return state().module != nullptr; }
bool isStarted() { return state().started; }
bool isFailedUpdate() { return state().failedUpdate; }
bool isUpdatePending() { return state().updatePending; }
bool isSwapping() { return state().swap != Swap::None; }
const char* lastError() { return state().lastError; }
const char* loadFailureDetail() { return g_loadFailureDetail.c_str(); }
const std::string& libraryFolder() { return state().libraryFolder; }
int bindCount() { return state().binds; }

void setExecutableFolderForTesting(const std::string& folder) {
    g_executableFolderOverride = folder;
    if (!g_executableFolderOverride.empty() && g_executableFolderOverride.back() != '/')
        g_executableFolderOverride += '/';
}

void resetForTesting() {
    if (state().swap != Swap::None) endSwapAtExit();
    dropLibraryChoice();
    waitForLibraryChoices();
    endUpdatePreparation();
    // A test's next case must not meet the files of a worker the last one left running.
    waitForUpdatePreparation();
    unbind();
    state() = BindingState{};
}

}  // namespace ombinding

using namespace ombinding;

int16_t OM_Initialize(int32_t ApplicationID, const char* pApplicationName, int32_t ChannelID, float ApplicationPrice,
                      uint16_t DebugBuild) {
    BindingState& s = state();
    s.lastError = nullptr;
    s.paletteGiven = false;
    // The folder of the executable, with its trailing separator, then the library's own folder (in
    // an install, the installed library's folder and the player's, which takes its updates).
    chooseLibraryFolders(s,
                         g_executableFolderOverride.empty() ? platform::programFolder() : g_executableFolderOverride);
    s.applicationId = ApplicationID;
    if (pApplicationName) {
        // A name too long for the stored copy is cut rather than overrunning it.
        std::snprintf(s.applicationName, sizeof s.applicationName, "%s", pApplicationName);
    }
    s.channelId = ChannelID;
    s.applicationPrice = ApplicationPrice;
    s.debugBuild = DebugBuild;
    // Before any library is loaded from the folder: an install a kill broke off is put back, so
    // the library in force and the version its pack names are one set.
    StagedInstall::recoverBrokenOff(s.libraryFolder);
    clearInstallLeftovers(s.libraryFolder);
    s.updateKept = StagedInstall::keptTries(s.libraryFolder) >= 0;
    s.retryStagedUpdate = s.updateKept;
    if (s.libraryFolder != s.installedLibraryFolder) {
        // In an install the library is chosen on a worker, which reads and checks the player's
        // library when one stands (up to 128 MiB), while the game starts and plays; the frames
        // after the first, or a visit to the catalogue made sooner, bind the library chosen
        // (Swap::Await). The installed one, the program's own, is chosen at once.
        s.started = true;
        if (s.swap != Swap::None) endSwapAtExit();
        if (s.module) unbind();
        startLibraryChoice(libraryChoiceInputs(s));
        s.swap = Swap::Await;
        return OM_ERROR_CODE_NONE;
    }
    return LinkStorefrontDLL(ApplicationID, pApplicationName, ChannelID, ApplicationPrice, DebugBuild);
}

int16_t LinkStorefrontDLL(int32_t ApplicationID, const char* pApplicationName, int32_t ChannelID,
                          float ApplicationPrice, uint16_t DebugBuild) {
    const int16_t loaded = loadLibraryModule();
    return loaded != OM_ERROR_CODE_NONE
               ? loaded
               : startLibraryModule(ApplicationID, pApplicationName, ChannelID, ApplicationPrice, DebugBuild);
}

namespace ombinding {

int16_t loadLibraryModule(ChosenLibrary* chosen) {
    BindingState& s = state();
    s.started = true;
    // A second link without a shutdown between must not leak the first module.
    if (s.module) unbind();
    ChosenLibrary now;
    if (!chosen) {
        now = chooseLibrary(libraryChoiceInputs(s));
        chosen = &now;
    }
    // A checked library is loaded from the sealed bytes its check read, and told the file they
    // came from (the loader knows it only by its descriptor), before anything else is asked of it.
    if (chosen->image.valid()) {
        s.module = LoadLibraryFromDescriptor(chosen->image.fd());
        if (auto name = reinterpret_cast<PFN_ombrisk_SetLibraryFile>(GetProcAddress(s.module, "ombrisk_SetLibraryFile")))
            name(chosen->file.c_str());
    } else {
        s.module = LoadLibraryA(nameBesidePinnedLibrary(chosen->file).c_str());
    }
    g_loadFailureDetail = s.module ? "" : platform::moduleLoadError();
    if (!s.module) {
        s.lastError = kLoadFailedText;
        return OM_ERROR_CODE_DLL_NOT_FOUND;
    }
    for (int i = 0; i < kExportCount; ++i) {
        s.entries[i] = GetProcAddress(s.module, kExportNames[i]);
        if (!s.entries[i]) {
            unbind();
            std::snprintf(g_linkErrorText, sizeof g_linkErrorText, "Could not link to '%s' function within the dll.",
                          kExportNames[i]);
            s.lastError = g_linkErrorText;
            return OM_ERROR_CODE_LINK_FAILED;
        }
        // The versions are asked for once per link; the answers are not needed.
        if (i == kGetDLLVersionAsString) entry<PFN_omdll_GetDLLVersionAsString>(kGetDLLVersionAsString)();
        if (i == kGetDLLVersionAsInt) entry<PFN_omdll_GetDLLVersionAsInt>(kGetDLLVersionAsInt)();
    }
    holdLibraryDependencies(s.module);
    s.prepareVisit = reinterpret_cast<PFN_ombrisk_PrepareVisit>(GetProcAddress(s.module, "ombrisk_PrepareVisit"));
    return OM_ERROR_CODE_NONE;
}

int16_t startLibraryModule(int32_t ApplicationID, const char* pApplicationName, int32_t ChannelID,
                           float ApplicationPrice, uint16_t DebugBuild) {
    BindingState& s = state();
    int16_t result = entry<PFN_omdll_Initialize>(kInitialize)(ApplicationID, pApplicationName, ChannelID,
                                                              ApplicationPrice, DebugBuild, OM_LIB_VERSION);
    if (result != OM_ERROR_CODE_NONE) {
        unbind();
    } else {
        ++s.binds;
        platform::traceMark("library-bound", s.binds);
    }
    return result;
}

void unbindLibrary() { unbind(); }

}  // namespace ombinding

void OM_ShutDown() {
    CheckOMInitialized();
    BindingState& s = state();
    if (s.failedUpdate) return;
    if (s.swap != Swap::None) endSwapAtExit();
    // Nothing may still be writing beside the library's files once it is gone.
    endUpdatePreparation();
    if (auto fn = entry<PFN_omdll_ShutDown>(kShutDown)) fn();
    unbind();
}

namespace {

// A share this long of one of the game's frames: the game's title and menu draw in far less than the
// rest of a display frame.
constexpr int32_t kPrepareShareMicroseconds = 4000;

}  // namespace

bool OM_PrepareAhead(int32_t displayWidth, int32_t displayHeight) {
    BindingState& s = state();
    if (s.swap == Swap::Await && !s.sessionOpen) {
        // The start's library is bound on a frame of its own once its choice is made, so neither
        // the first frame nor the catalogue's first visit waits for the binding; the preparation
        // takes the frames after it.
        if (!libraryChoiceOver()) return false;
        if (!bindChosenLibrary()) return false;
        s.swap = Swap::None;
        return true;
    }
    if (!s.prepareVisit || !s.module || s.swap != Swap::None || s.sessionOpen || s.failedUpdate) return false;
    // Done for this size: nothing is asked until the display's size changes.
    if (displayWidth == s.preparedWidth && displayHeight == s.preparedHeight) return false;
    const bool more = s.prepareVisit(kPrepareShareMicroseconds, displayWidth, displayHeight) != 0;
    s.preparedWidth = more ? 0 : displayWidth;
    s.preparedHeight = more ? 0 : displayHeight;
    // Until this mark the idle frames carry the preparation's shares.
    if (!more) platform::traceMark("visit-prepared", displayWidth);
    return more;
}

int16_t OM_EnterMenuSession(uint16_t MenuType, int32_t MenuWidthInPixels, int32_t MenuHeightInPixels) {
    BindingState& s = state();
    s.lastError = nullptr;
    CheckOMInitialized();
    if (s.swap == Swap::Await) {
        // The session is entered once the library is bound; the frames go on meanwhile.
        s.menuWidth = MenuWidthInPixels;
        s.menuHeight = MenuHeightInPixels;
        s.leaveAsked = false;
        return OM_ERROR_CODE_NONE;
    }
    if (broken()) {
        ShowCorruptionMessage();
        return OM_ERROR_CODE_NONE;
    }
    s.menuWidth = MenuWidthInPixels;
    s.menuHeight = MenuHeightInPixels;
    s.leaveAsked = false;
    s.wayBackKnown = false;
    s.wayBackPressed = false;
    const int16_t result =
        entry<PFN_omdll_EnterMenuSession>(kEnterMenuSession)(MenuType, MenuWidthInPixels, MenuHeightInPixels);
    s.sessionOpen = result == OM_ERROR_CODE_NONE;
    if (s.sessionOpen && s.retryStagedUpdate && !s.updatePending) {
        // The update a failed install (or a way back) kept is tried again at the visit's start, made
        // ready beside the frames as any other; meanwhile the library is told the last update
        // failed, so its shared check does not empty the folder the update waits in.
        s.retryStagedUpdate = false;
        s.updateKept = false;
        s.updateFailedArg = true;
        s.updatePending = true;
        s.installAfterSession = false;
        s.retryingKeptUpdate = true;
        startUpdatePreparation();
    }
    return result;
}

bool OM_IsTheMenuSessionComplete() {
    CheckOMInitialized();
    BindingState& s = state();
    // A way back while the start's library is still checked ends the visit; the check goes on.
    if (s.swap == Swap::Await) return s.leaveAsked;
    // Between the steps of a swap the visit goes on, without a library or before its session.
    if (s.swap != Swap::None) return false;
    if (broken()) return true;
    // The library ended its session to have its staged update installed: the session may not end
    // before the draw that installs it.
    if (s.updatePending && s.installAfterSession) return false;
    // A kept update is tried again at the next visit.
    if (!s.sessionOpen) {
        s.retryStagedUpdate = s.retryStagedUpdate || s.updateKept;
        return true;
    }
    const bool complete = entry<PFN_omdll_IsTheMenuSessionComplete>(kIsTheMenuSessionComplete)() != 0;
    if (!complete) return false;
    s.sessionOpen = false;
    if (s.updatePending) {
        // The player went back while the update was made ready: it is not installed now, and it
        // waits where the library staged it for the next visit.
        s.updatePending = false;
        dropUpdatePreparation();
        s.updateKept = true;
    }
    s.retryStagedUpdate = s.retryStagedUpdate || s.updateKept;
    return true;
}

namespace {

// Asked of the library while it is still there, before it is taken away for an install: where its
// page shows the way back, so a click there is still kept while the page stands without it.
void learnWayBack() {
    BindingState& s = state();
    // A library whose session already ended may no longer show a page: what it said while it
    // still did stands.
    auto ask = entry<PFN_omdll_GetValueAsString>(kGetValueAsString);
    const char* text = ask ? ask(OM_VALUE_WAY_BACK_AREA, "") : nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!text || std::sscanf(text, "%d,%d,%d,%d", &left, &top, &right, &bottom) != 4 || left >= right ||
        top >= bottom)
        return;
    s.wayBack = RECT{left, top, right, bottom};
    s.wayBackKnown = true;
    s.wayBackPressed = false;
}

// A press and its release both on the way back the library showed.
bool clickedWayBack(UINT message, LPARAM lParam) {
    BindingState& s = state();
    if (!s.wayBackKnown || (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP)) return false;
    const int x = static_cast<int16_t>(lParam & 0xFFFF);
    const int y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    const bool on = x >= s.wayBack.left && x < s.wayBack.right && y >= s.wayBack.top && y < s.wayBack.bottom;
    if (message == WM_LBUTTONDOWN) {
        s.wayBackPressed = on;
        return false;
    }
    const bool clicked = on && s.wayBackPressed;
    s.wayBackPressed = false;
    return clicked;
}

}  // namespace

void OM_DrawNextFrameIntoBuffer(void* pDestinationBuffer, int32_t pitch, uint16_t BufferMode, uint16_t DrawType) {
    CheckOMInitialized();
    BindingState& s = state();
    if (s.failedUpdate) return;
    // The install waits for its preparation, which runs beside the frames; meanwhile the library
    // goes on drawing when it is in its session, and the last frame stays when it is not.
    // The swap is taken a step a draw; the draws meanwhile leave the last picture as it stands.
    if (s.swap != Swap::None || (s.updatePending && updatePreparationReady())) {
        // The library goes at the first step; its page stays on the screen meanwhile.
        if (s.swap == Swap::None && !broken()) learnWayBack();
        stepPendingUpdate();
        return;
    }
    // The library draws only inside a session (a fresh library after a way back has none).
    if (broken() || !s.sessionOpen) return;
    entry<PFN_omdll_DrawNextFrameIntoBuffer>(kDrawNextFrameIntoBuffer)(
        pDestinationBuffer, pitch, BufferMode, DrawType, s.updateFailedArg ? 1 : 0, s.showFailurePageArg ? 1 : 0);
    // The failure page is asked for on one draw only.
    s.showFailurePageArg = false;
    // A library that stays in its session goes on reporting its staged update while it is made
    // ready; the first report starts the preparation.
    if (!s.updatePending && entry<PFN_omdll_IsASystemUpdateRequired>(kIsASystemUpdateRequired)()) {
        s.updateFailedArg = false;
        s.updatePending = true;
        s.retryingKeptUpdate = false;
        s.installAfterSession = entry<PFN_omdll_IsTheMenuSessionComplete>(kIsTheMenuSessionComplete)() != 0;
        if (s.installAfterSession) {
            s.sessionOpen = false;
            learnWayBack();
        }
        startUpdatePreparation();
    }
}

int32_t OM_GetNumberOfRectsToUpdate() {
    CheckOMInitialized();
    if (broken() || !state().sessionOpen) return 0;
    return entry<PFN_omdll_GetNumberOfRectsToUpdate>(kGetNumberOfRectsToUpdate)();
}

bool OM_HandleWindowsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CheckOMInitialized();
    BindingState& s = state();
    // During a swap the library is away for a few frames; the mouse and a way back are still kept.
    if (broken() && s.swap == Swap::None) return false;
    if (message == WM_MOUSEMOVE) {
        s.mouseKnown = true;
        s.mouseWindow = window;
        s.mousePlace = lParam;
    }
    if (s.swap == Swap::Await) {
        if (message == WM_CLOSE || ((message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE))
            s.leaveAsked = true;
        return false;
    }
    if (s.swap != Swap::None || (s.updatePending && s.installAfterSession)) {
        // The library cannot take it now, but the player's way back must not be lost: before the
        // install is ready it ends the visit at once (the update waits for the next visit), after
        // it once the library is bound again.
        if (message == WM_CLOSE || ((message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE) ||
            clickedWayBack(message, lParam)) {
            if (updatePreparationReady()) {
                s.leaveAsked = true;
            } else {
                s.updatePending = false;
                s.installAfterSession = false;
                dropUpdatePreparation();
                s.updateKept = true;
            }
        }
        return false;
    }
    if (!s.sessionOpen) return false;
    return entry<PFN_omdll_HandleWindowsMessage>(kHandleWindowsMessage)(window, message, wParam, lParam) != 0;
}

void OM_SetPalette(const uint8_t* pPaletteData) {
    CheckOMInitialized();
    BindingState& s = state();
    if (s.failedUpdate) return;
    // A null palette is the library's to report; copying from it would crash here first. The
    // stored copy handed back in (after an update) needs no copy onto itself.
    if (pPaletteData) {
        if (pPaletteData != s.palette) std::memcpy(s.palette, pPaletteData, sizeof s.palette);
        s.paletteGiven = true;
    }
    if (broken()) return;
    entry<PFN_omdll_SetPalette>(kSetPalette)(pPaletteData);
}

int32_t OM_GetValueAsInt(const char* Name, int32_t DefaultValue) {
    CheckOMInitialized();
    if (broken()) return DefaultValue;
    return entry<PFN_omdll_GetValueAsInt>(kGetValueAsInt)(Name, DefaultValue);
}

void CheckOMInitialized() {
    if (state().started) return;
    // Stands in the game's window as the corruption box does: a frame loop calls these wrappers
    // every frame, and a box that held the loop would hold the game with it.
    platform::showMessageBoxInWindow(nullptr, "Must call OM_Initialize before any other API function.",
                                     "Error In Ombrisk API Usage");
}

void ShowCorruptionMessage() {
    // Shown in the game's window over its frames: the game goes on while the player reads it.
    platform::showMessageBoxInWindow(nullptr, "This application appears to be become corrupted and must be reinstalled.",
                                     "Application Error");
}
