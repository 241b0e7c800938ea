// The update steps of a menu frame.
#include "storefront/frontend/update/FrameUpdateSteps.h"

#include <sys/stat.h>

#include <string>

#include "platform/Path.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/SharedUpdate.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

constexpr float kOneTick = 0.033333335f;  // the desktop closes what was asked to close
constexpr uint16_t kCatalogueMenu = 1;
// The bar of the update pages that follows a staging's bytes.
constexpr const char* kUpdateProgressBar = "Update Progress";

bool g_sharedUpdateDone = false;
// The staged update is reported at every frame of the session from its staging on.
bool g_staged = false;
// The page of the update: full screen on the very first attempt of the shared update.
bool g_firstAttempt = false;
bool g_pageShown = false;
SharedUpdateCheck g_check = nullptr;
// Who waits for a shared staging (the form action that stages a bundle is the other owner).
const char g_sharedOwner = 0;

void ShowPage(const char* page) {
    if (CFormWindow* window = GetFormWindow()) window->SwitchToPage(CRefString(page));
}

void Tick(CScreenWindow* desktop) {
    if (desktop) desktop->Update(kOneTick);
}

void ShowUpdatePage(CScreenWindow* desktop) {
    if (g_pageShown) return;
    g_pageShown = true;
    ShowPage(g_firstAttempt ? "PerformingKelvaneUpdateFullScreen" : "PerformingKelvaneUpdate");
    Tick(desktop);
}

void SetUpdateProgress(int percent) {
    auto* bar = FindFormControl<CFormProgressBarControl>(CRefString(kUpdateProgressBar));
    if (!bar) return;
    if (bar->GetTickCount() > percent) bar->Reset();
    while (bar->GetTickCount() < percent) bar->Tick();
}

// On the worker: a look at a stalled disk holds nothing but the worker.
uint64_t FileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(platform::resolvePath(path).c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// A shared staging reads the shared pair to check it and again to copy it, and writes it; the
// current files are read and written once for the backup.
uint64_t ExpectedSharedBytes() {
    const StagingPlaces* places = WorkerPlaces();
    const std::string service = places ? places->serviceFolder : std::string();
    uint64_t shared = 0;
    for (const char* name : {"Ombrisk.dll", "Kelvane.dat"}) shared += FileBytes(service + name);
    uint64_t own = 0;
    for (const char* name : {"Ombrisk.dll", "Kelvane.dat", "Application.dat", "Channel.dat"})
        own += FileBytes(OwnPlace(name));
    return 3 * shared + 2 * own;
}

void StartSharedStaging(CKelvaneState& state, CScreenWindow* desktop) {
    StagingCallbacks callbacks;
    callbacks.progress = [desktop](int percent) {
        // A check that finds nothing newer shows nothing; a copy shows its page and its bytes.
        if (!StagingIsVisible()) return;
        ShowUpdatePage(desktop);
        SetUpdateProgress(percent);
    };
    callbacks.over = [&state](StagingOutcome outcome) {
        if (outcome == StagingOutcome::kStaged) NoteUpdateStaged(state);
    };
    const SharedUpdateCheck check = g_check;
    StartStaging(
        [check] {
            staging::ClearLeftovers();
            if (!check) SetStagingExpectedBytes(ExpectedSharedBytes());
            // An update made ready on an earlier visit that the game did not install then (the
            // player went back first, or a file could not be switched in) is installed as it stands.
            if (!check && StagedUpdateWaiting()) return StagingOutcome::kStaged;
            return (check ? check() : PerformSharedSystemUpdate()) ? StagingOutcome::kStaged : StagingOutcome::kNothingNew;
        },
        &g_sharedOwner, std::move(callbacks));
}

}  // namespace

void SetSharedUpdateCheckForTesting(SharedUpdateCheck check) { g_check = check; }

namespace {

// The setting that marks an update made ready and told to the game: a later session that finds it,
// with the update no longer waiting in "Update/", knows the game installed it.
constexpr const char* kUpdateToldValue = "UpdateToldToGame";

std::string GameKey(const CKelvaneState& state) {
    return GetGameRegistryKey(static_cast<uint32_t>(state.GetApplicationID())).c_str();
}

bool StagedFilesLeft() {
    for (const char* name : {"Update/Ombrisk.dll", "Update/Kelvane.dat", "Update/Channel.dat", "Update/Application.dat"})
        if (staging::FileExists(name)) return true;
    return false;
}

// At the start of a session: an update told to the game at an earlier one and since installed gets
// its short page. One still waiting in "Update/" says nothing yet; a failed install has its own
// page, and once its files are gone no later session takes it for installed.
void SayIfInstalled(CKelvaneState& state, bool installFailed) {
    bool found = false;
    if (RegReadDword(GameKey(state).c_str(), kUpdateToldValue, &found) != 1 || !found) return;
    if (StagedFilesLeft()) return;
    (void)RegWriteDword(GameKey(state).c_str(), kUpdateToldValue, 0);
    if (!installFailed) ShowPage("CatalogueUpdated");
}

}  // namespace

void NoteUpdateStaged(CKelvaneState& state) {
    if (!g_staged) (void)RegWriteDword(GameKey(state).c_str(), kUpdateToldValue, 1);
    g_staged = true;
    state.SetUpdateRequired(true);
    SetUpdateProgress(100);
}

void BeforeMenuTick(bool showLastUpdateFailed, bool firstFrameOfSession) {
    if (firstFrameOfSession) {
        g_sharedUpdateDone = false;
        g_staged = false;
        g_firstAttempt = false;
        g_pageShown = false;
        SayIfInstalled(GetKelvaneState(), showLastUpdateFailed);
    }
    if (showLastUpdateFailed) ShowPage("LastUpdateFailed");
}

void AfterMenuTick(CKelvaneState& state, CScreenWindow* desktop, bool skipSharedUpdate) {
    // A download lands in "Update/", which a shared staging empties when it fails or stops.
    if (StagingOwner() == &g_sharedOwner && IsWebDownloadRunning()) StopStaging();
    PollStaging();
    if (!g_staged && !IsStagingRunning() && state.GetMenuType() == kCatalogueMenu && !skipSharedUpdate &&
        !g_sharedUpdateDone && !IsWebDownloadRunning()) {
        g_sharedUpdateDone = true;
        if (!state.IsFirstSharedUpdateAttemptDone()) {
            g_firstAttempt = true;
            (void)RegWriteDword(GetGameRegistryKey(static_cast<uint32_t>(state.GetApplicationID())).c_str(),
                                "DoneFirstSharedUpdateAttempt", 1);
            state.SetFirstSharedUpdateAttemptDone(true);
        }
        StartSharedStaging(state, desktop);
    }
    if (!g_staged) return;
    state.SetUpdateRequired(true);
    ShowUpdatePage(desktop);
}
