// The update steps of a menu frame.
#include "storefront/frontend/update/FrameUpdateSteps.h"

#include <sys/stat.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "platform/Path.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/object/CActiveIds.h"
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
    // Written by the work, read by `over` only after the work has returned.
    auto staged = std::make_shared<StagedVersions>();
    callbacks.over = [&state, staged](StagingOutcome outcome) {
        if (outcome == StagingOutcome::kStaged) NoteUpdateStaged(state, *staged, true);
    };
    const SharedUpdateCheck check = g_check;
    const StagedNote note = PrepareStagedNote(state);
    StartStaging(
        [check, staged, note] {
            staging::ClearLeftovers();
            if (!check) SetStagingExpectedBytes(ExpectedSharedBytes());
            // An update made ready on an earlier visit that the game did not install then (the
            // player went back first, or a file could not be switched in) is installed as it stands.
            const bool ready = (!check && StagedUpdateWaiting()) || (check ? check() : PerformSharedSystemUpdate());
            if (!ready) return StagingOutcome::kNothingNew;
            *staged = ReadStagedVersions();
            WriteStagedNote(note, *staged);
            return StagingOutcome::kStaged;
        },
        &g_sharedOwner, std::move(callbacks));
}

}  // namespace

void SetSharedUpdateCheckForTesting(SharedUpdateCheck check) { g_check = check; }

namespace {

// The setting that marks an update made ready and told to the game: a later session that finds it,
// with the update no longer waiting in "Update/", knows the game tried to install it.
constexpr const char* kUpdateToldValue = "UpdateToldToGame";
// The versions that update brought, by pack: the install took place only when they are in force.
struct StagedPack {
    const char* value;
    const char* base;
};
constexpr StagedPack kStagedPacks[] = {
    {"StagedServiceVersion", "Kelvane"},
    {"StagedChannelVersion", "Channel"},
    {"StagedApplicationVersion", "Application"},
};

std::string GameKey(const CKelvaneState& state) {
    return GetGameRegistryKey(static_cast<uint32_t>(state.GetApplicationID())).c_str();
}

bool StagedFilesLeft() {
    for (const char* name : {"Update/Ombrisk.dll", "Update/Kelvane.dat", "Update/Channel.dat", "Update/Application.dat"})
        if (staging::FileExists(name)) return true;
    return false;
}

uint32_t CurrentIdOf(const char* base) {
    const CActiveIds& ids = CActiveIds::Instance();
    if (std::strcmp(base, "Kelvane") == 0) return ids.GetKelvaneId();
    return std::strcmp(base, "Channel") == 0 ? ids.GetChannelId() : ids.GetApplicationId();
}

// An install that failed, was rolled back or found its files gone leaves the versions in force as
// they were, also when no failure page was asked for. Read once, at the session after the update
// was told: a version record at a pack's end.
bool StagedVersionsInForce(const std::string& key) {
    bool any = false;
    for (const StagedPack& pack : kStagedPacks) {
        bool found = false;
        const auto staged = static_cast<int32_t>(RegReadDword(key.c_str(), pack.value, &found));
        if (!found || staged == 0) continue;
        any = true;
        if (InstalledVersion(pack.base, CurrentIdOf(pack.base)) != staged) return false;
    }
    return any;
}

// At the start of a session: an update told to the game at an earlier one and since installed gets
// its short page. One still waiting in "Update/" says nothing yet; a failed install has its own
// page (or none), and once its files are gone no later session takes it for installed.
void SayIfInstalled(CKelvaneState& state, bool installFailed) {
    bool found = false;
    const std::string key = GameKey(state);
    if (RegReadDword(key.c_str(), kUpdateToldValue, &found) != 1 || !found) return;
    if (StagedFilesLeft()) return;
    // A frame never waits for the disk: the value is written by a worker (and read back from it
    // until it is on disk).
    RegWriteDwordBehind(key.c_str(), kUpdateToldValue, 0);
    if (!installFailed && StagedVersionsInForce(key)) ShowPage("CatalogueUpdated");
}

}  // namespace

StagedVersions ReadStagedVersions() {
    const auto staged = [](const char* base) {
        const std::string pack = std::string("Update/") + base + ".dat";
        return staging::FileExists(pack) ? ReadPackVersion(pack, VersionEntryOf(base).c_str()) : 0;
    };
    return StagedVersions{staged("Kelvane"), staged("Channel"), staged("Application")};
}

StagedNote PrepareStagedNote(const CKelvaneState& state) {
    return StagedNote{GameKey(state), std::make_shared<const RegistryWordWrites>()};
}

void WriteStagedNote(const StagedNote& note, const StagedVersions& staged) {
    const int32_t versions[] = {staged.service, staged.channel, staged.application};
    std::vector<RegistryWordWrites::Word> words;
    for (size_t i = 0; i < std::size(kStagedPacks); ++i)
        words.push_back({kStagedPacks[i].value, static_cast<uint32_t>(versions[i])});
    words.push_back({kUpdateToldValue, 1});
    (void)note.hives->Write(note.key, words);
}

void NoteUpdateStaged(CKelvaneState& state, const StagedVersions& staged, bool written) {
    if (!g_staged && !written) {
        const std::string key = GameKey(state);
        const int32_t versions[] = {staged.service, staged.channel, staged.application};
        // Written here, not by the worker: the library the game loads for the install reads them
        // from the disk.
        for (size_t i = 0; i < std::size(kStagedPacks); ++i)
            (void)RegWriteDword(key.c_str(), kStagedPacks[i].value, static_cast<uint32_t>(versions[i]));
        (void)RegWriteDword(key.c_str(), kUpdateToldValue, 1);
    }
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
            RegWriteDwordBehind(GetGameRegistryKey(static_cast<uint32_t>(state.GetApplicationID())).c_str(),
                                "DoneFirstSharedUpdateAttempt", 1);
            state.SetFirstSharedUpdateAttemptDone(true);
        }
        StartSharedStaging(state, desktop);
    }
    if (!g_staged) return;
    state.SetUpdateRequired(true);
    ShowUpdatePage(desktop);
}
