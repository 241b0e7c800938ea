// Staging a downloaded update: the bundle's signature is checked before any of its bytes are read
// as a pack, each patch is saved and merged with the pack it patches, and every staged file must
// match a signature the bundle carries, which is staged beside it for the binding to check again.
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "storefront/core/files/FolderUtil.h"
#include "platform/Path.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/update/FrameUpdateSteps.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/PackRebuild.h"
#include "storefront/frontend/update/SharedUpdate.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/UpdateSignature.h"

const UpdatePatchName kUpdatePatches[3] = {
    {"Kelvane.upd", "Kelvane"}, {"Application.upd", "Application"}, {"Channel.upd", "Channel"}};

namespace {

constexpr const char* kBundlePath = "Update/Update.red";
// What a bundle may stage, each with its signature.
const char* const kStagedNames[] = {"Ombrisk.dll", "Kelvane.dat", "Application.dat", "Channel.dat"};

const RebuiltEntry* FindEntry(const std::vector<RebuiltEntry>& entries, const std::string& name) {
    for (const RebuiltEntry& e : entries)
        if (folderutil::CompareNoCase(e.name.c_str(), name.c_str()) == 0) return &e;
    return nullptr;
}

// A staging the player stopped has nothing to say: its steps failed because they were stopped.
void Refuse(const char* why) {
    if (!StagingStopAsked()) std::fprintf(stderr, "update: %s; nothing is staged\n", why);
}

// Stale results of an earlier attempt must not pass for this bundle's.
void ForgetEarlierResults() {
    for (const char* name : kStagedNames) {
        staging::DeleteFile(std::string("Update/") + name);
        staging::DeleteFile(std::string("Update/") + name + updatesig::kSignatureSuffix);
    }
    for (const UpdatePatchName& p : kUpdatePatches) staging::DeleteFile(std::string("Update/") + p.base + ".red");
}

// Every staged file must be the one the distributor signed; its signature is staged beside it.
bool SignStagedFiles(const std::vector<RebuiltEntry>& bundle) {
    for (const char* name : kStagedNames) {
        const std::string staged = std::string("Update/") + name;
        if (!staging::FileExists(staged)) continue;
        const RebuiltEntry* signature = FindEntry(bundle, std::string(name) + updatesig::kSignatureSuffix);
        std::vector<uint8_t> bytes;
        if (!signature || !staging::ReadFile(staged, bytes) ||
            !updatesig::VerifyBytes(bytes.data(), bytes.size(), signature->data) ||
            !staging::WriteFile(staged + updatesig::kSignatureSuffix, signature->data)) {
            if (!StagingStopAsked())
                std::fprintf(stderr, "update: the rebuilt '%s' is not the one the update was signed for\n", name);
            return false;
        }
    }
    return true;
}

// The rebuilt packs against the installed ones, by the version rule of the shared update: a bundle
// is worth installing only when some pack is newer and none would go back to an older version
// (whoever answers for the update address could otherwise replay any bundle ever signed).
bool BringsNewerVersions() {
    const SharedUpdatePlaces installed = CurrentSharedUpdatePlaces();
    const struct {
        const char* base;
        int32_t version;
    } packs[] = {{"Kelvane", installed.ownServiceVersion},
                 {"Application", installed.ownApplicationVersion},
                 {"Channel", installed.ownChannelVersion}};
    bool newer = false;
    for (const auto& p : packs) {
        const std::string staged = std::string("Update/") + p.base + ".dat";
        if (!staging::FileExists(staged)) continue;
        const int32_t offered = ReadSharedVersion(staged, VersionEntryOf(p.base).c_str());
        if (IsNewerVersion(p.version, offered)) {
            std::fprintf(stderr, "update: the downloaded '%s' is version %d, older than the installed %d\n", p.base,
                         static_cast<int>(offered), static_cast<int>(p.version));
            return false;
        }
        newer = newer || IsNewerVersion(offered, p.version);
    }
    return newer;
}

enum class Staged { kYes, kNo, kNothingNew };

Staged StageVerifiedBundle(const std::vector<RebuiltEntry>& bundle) {
    // What the update stores: the files inside its patches, each counted once (the patches
    // themselves are only the way they travel).
    uint64_t unpacked = 0;
    uint32_t extracted = 0;
    for (const UpdatePatchName& p : kUpdatePatches) {
        const RebuiltEntry* patch = FindEntry(bundle, p.entry);
        if (!patch) continue;
        // A patch is read as a pack in its turn: it is held to the same rules as the bundle.
        std::string why;
        if (!downloadedpack::Check(patch->data, unpacked, why)) {
            std::fprintf(stderr, "update: the patch '%s' of the downloaded update is refused: %s\n", p.entry,
                         why.c_str());
            return Staged::kNo;
        }
        if (!staging::WriteFile(std::string("Update/") + p.base + ".red", patch->data)) return Staged::kNo;
        ++extracted;
    }
    if (extracted == 0) return Staged::kNo;
    staging::DeleteFile(kBundlePath);
    if (!UnpackRedFile("Kelvane", true) || !UnpackRedFile("Channel", false) || !UnpackRedFile("Application", false) ||
        !SignStagedFiles(bundle))
        return Staged::kNo;
    // The patches are unpacked: a staged update is its signed files alone, and a game ended before
    // the install leaves no piece of the staging's own work beside them.
    for (const UpdatePatchName& p : kUpdatePatches)
        if (!staging::DeleteFile(std::string("Update/") + p.base + ".red")) return Staged::kNo;
    if (!BringsNewerVersions()) return Staged::kNothingNew;
    return BackupCurrentFiles() ? Staged::kYes : Staged::kNo;
}

}  // namespace

namespace {
bool StageBundle(bool* nothingToDo, bool* refused);
}  // namespace

bool StageUpdateBundle(bool* nothingToDo, bool* notStored, bool* refused) {
    if (nothingToDo) *nothingToDo = false;
    if (notStored) *notStored = false;
    if (refused) *refused = false;
    const uint32_t failedWrites = staging::WriteFailures();
    const bool staged = StageBundle(nothingToDo, refused);
    if (!staged && notStored) *notStored = staging::WriteFailures() != failedWrites;
    return staged;
}

namespace {

bool StageBundle(bool* nothingToDo, bool* refused) {
    std::vector<uint8_t> signedBytes;
    std::vector<uint8_t> pack;
    // Judged by its size before a byte is read: a bundle larger than an update may be is no
    // update, whatever it carries.
    if (!staging::ReadFile(kBundlePath, signedBytes, downloadedpack::kMaxBundleBytes)) {
        if (!StagingStopAsked()) {
            std::fprintf(stderr, "update: the downloaded update cannot be read or is larger than an update may be\n");
            if (refused && staging::FileExists(kBundlePath)) *refused = true;
        }
        staging::DeleteFile(kBundlePath);
        return false;
    }
    const updatesig::BundleFault fault = updatesig::UnwrapBundleFault(signedBytes, pack);
    if (fault != updatesig::BundleFault::None) {
        // Bytes missing at the end are most likely the transfer's, which a later fetch may bring
        // whole: that ends as a failed fetch, not as an update refused for its signature.
        const bool cutShort = fault == updatesig::BundleFault::CutShort;
        Refuse(cutShort ? "the downloaded update ends before its signature (cut short on the way, or no update)"
               : fault == updatesig::BundleFault::Unsigned ? "the downloaded update carries no signature"
                                                           : "the downloaded update's signature does not hold");
        staging::DeleteFile(kBundlePath);
        if (refused) *refused = !cutShort;
        return false;
    }
    ForgetEarlierResults();
    std::vector<RebuiltEntry> bundle;
    uint64_t travelling = 0;
    std::string why;
    if (!downloadedpack::Check(pack, travelling, why, downloadedpack::kMaxBundleBytes)) {
        std::fprintf(stderr, "update: the downloaded update is refused: %s; nothing is staged\n", why.c_str());
        staging::DeleteFile(kBundlePath);
        if (refused) *refused = true;
        return false;
    }
    if (!staging::WriteFile(kBundlePath, pack) || !ReadPackEntries(kBundlePath, bundle)) {
        Refuse("the downloaded update cannot be read");
        staging::DeleteFile(kBundlePath);
        return false;
    }
    bool anyPatch = false;
    for (const UpdatePatchName& p : kUpdatePatches) anyPatch = anyPatch || FindEntry(bundle, p.entry);
    if (!anyPatch) {
        if (nothingToDo) *nothingToDo = true;
        staging::DeleteFile(kBundlePath);
        return false;
    }
    const Staged staged = StageVerifiedBundle(bundle);
    if (staged == Staged::kYes) return true;
    if (staged == Staged::kNothingNew && nothingToDo) *nothingToDo = true;
    staging::ClearFolder("Update");
    return false;
}

}  // namespace

bool StagedUpdateWaiting() {
    bool any = false;
    for (const char* name : kStagedNames) {
        const std::string staged = std::string("Update/") + name;
        if (!staging::FileExists(staged)) continue;
        if (!updatesig::VerifyFile(staged)) return false;
        any = true;
    }
    return any && staging::FileExists("Backup/Ombrisk.dll") && staging::FileExists("Backup/Kelvane.dat") &&
           BringsNewerVersions();
}

void CFormActionProcessUpdateFile::Declare(CClassInfo* info) {
    AddOwnedPointer(info, "No Update Required Action",
                    OM_FIELD_OFFSET(CFormActionProcessUpdateFile, m_NoUpdateRequiredAction),
                    CFormAction::GetStaticClassInfo());
    AddOwnedPointer(info, "Update Failed Action", OM_FIELD_OFFSET(CFormActionProcessUpdateFile, m_UpdateFailedAction),
                    CFormAction::GetStaticClassInfo());
    AddOwnedPointer(info, "Not Stored Action", OM_FIELD_OFFSET(CFormActionProcessUpdateFile, m_NotStoredAction),
                    CFormAction::GetStaticClassInfo());
    AddOwnedPointer(info, "Refused Action", OM_FIELD_OFFSET(CFormActionProcessUpdateFile, m_RefusedAction),
                    CFormAction::GetStaticClassInfo());
    AddString(info, "Name Of Progress Bar Form Control",
              OM_FIELD_OFFSET(CFormActionProcessUpdateFile, m_ProgressBarName));
}
OM_IMPLEMENT_CLASS(CFormActionProcessUpdateFile, CFormAction, 1.0f, &CFormActionProcessUpdateFile::Declare)

CFormActionProcessUpdateFile::~CFormActionProcessUpdateFile() {
    if (StagingOwner() == this) StopStaging();
    DestroyProperties();
}

namespace {

// On the worker: a look at a stalled disk holds nothing but the worker.
uint64_t FileBytes(const std::string& named) {
    struct stat st {};
    return ::stat(platform::resolvePath(OwnPlace(named)).c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// What a bundle's staging reads and writes, about: the bundle passes through about seven times
// (read, written as a pack, read as one, its patches saved and read again, their files written and
// read for their signatures), the current files twice for the backup.
uint64_t ExpectedBundleBytes() {
    uint64_t own = 0;
    for (const char* name : kStagedNames) own += FileBytes(name);
    return 7 * FileBytes(kBundlePath) + 2 * own;
}

void SetProgress(const CRefString& name, int percent) {
    if (name.IsEmpty()) return;
    auto* bar = FindFormControl<CFormProgressBarControl>(name);
    if (!bar) return;
    if (bar->GetTickCount() > percent) bar->Reset();
    while (bar->GetTickCount() < percent) bar->Tick();
}

}  // namespace

bool CFormActionProcessUpdateFile::Execute() {
    CKelvaneState& s = GetKelvaneState();
    s.SetUpdateRequired(false);
    // A shared staging empties "Update/", where the bundle waits.
    StopStaging();
    if (!NamesOutcomeActions()) return StageHere();
    SetProgress(m_ProgressBarName, 0);
    StagingCallbacks callbacks;
    const CRefString bar = m_ProgressBarName;
    callbacks.progress = [bar](int percent) { SetProgress(bar, percent); };
    // Written by the work, read by `over` only after the work has returned.
    auto staged = std::make_shared<StagedVersions>();
    callbacks.over = [this, staged](StagingOutcome outcome) { Over(static_cast<int>(outcome), *staged); };
    const StagedNote note = PrepareStagedNote(s);
    return StartStaging(
        [staged, note] {
            staging::ClearLeftovers();
            SetStagingExpectedBytes(ExpectedBundleBytes());
            bool nothingToDo = false;
            bool notStored = false;
            bool refused = false;
            if (StageUpdateBundle(&nothingToDo, &notStored, &refused)) {
                *staged = ReadStagedVersions();
                WriteStagedNote(note, *staged);
                return StagingOutcome::kStaged;
            }
            if (nothingToDo) return StagingOutcome::kNothingNew;
            if (refused) return StagingOutcome::kRefused;
            return notStored ? StagingOutcome::kNotStored : StagingOutcome::kFailed;
        },
        this, std::move(callbacks));
}

bool CFormActionProcessUpdateFile::NamesOutcomeActions() const {
    return m_UpdateFailedAction || m_NotStoredAction || m_RefusedAction || !m_ProgressBarName.IsEmpty();
}

bool CFormActionProcessUpdateFile::StageHere() {
    bool nothingToDo = false;
    if (StageUpdateBundle(&nothingToDo)) {
        NoteUpdateStaged(GetKelvaneState(), ReadStagedVersions());
        return true;
    }
    if (!nothingToDo) return false;
    CFormAction::ExecuteIfSet(m_NoUpdateRequiredAction);
    return true;
}

void CFormActionProcessUpdateFile::Over(int outcome, const StagedVersions& staged) {
    switch (static_cast<StagingOutcome>(outcome)) {
    case StagingOutcome::kStaged:
        NoteUpdateStaged(GetKelvaneState(), staged, true);
        break;
    case StagingOutcome::kNothingNew:
        CFormAction::ExecuteIfSet(m_NoUpdateRequiredAction);
        break;
    case StagingOutcome::kFailed:
        CFormAction::ExecuteIfSet(m_UpdateFailedAction);
        break;
    case StagingOutcome::kNotStored:
        CFormAction::ExecuteIfSet(m_NotStoredAction ? m_NotStoredAction : m_UpdateFailedAction);
        break;
    case StagingOutcome::kRefused:
        CFormAction::ExecuteIfSet(m_RefusedAction ? m_RefusedAction : m_UpdateFailedAction);
        break;
    case StagingOutcome::kStopped:
        break;
    }
}
