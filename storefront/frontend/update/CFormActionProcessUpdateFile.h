// The form action that turns a downloaded, signed update bundle "Update/Update.red" into rebuilt
// packs (and perhaps a new library) staged in "Update/", with the current files backed up.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

struct StagedVersions;

// A form that names any of the outcome actions below (or a progress bar) has the staging run on a
// worker (StagingJob.h) while the page goes on drawing: Execute starts it and answers true (false
// when it cannot start), the named progress bar follows its bytes, and its outcome runs later: a staged update is reported to the game (and its page shown), a bundle with
// nothing new runs "No Update Required Action", a failed one "Update Failed Action", and one that
// failed because a staged file could not be written here (a full disk, a link where the library's
// "Backup" folder belongs) "Not Stored Action" when it is set, so the player is not sent to look at
// the connection for a fault of this computer's; one whose bundle arrived whole but unsigned, signed
// by another key or out of form "Refused Action" when it is set: fetching it again brings the same.
// A form that names none of them branches on Execute's answer (an If whose Else shows the failure):
// for it the staging runs on the calling thread, and Execute answers true when an update was staged
// or when there was nothing new (after "No Update Required Action"), false when it failed.
class CFormActionProcessUpdateFile : public CFormAction {
    OM_DECLARE_CLASS(CFormActionProcessUpdateFile)
public:
    CFormActionProcessUpdateFile() { InitPropertyDefaults(); }
    // A staging this action waits for stops with it: its outcome would run actions it owns.
    ~CFormActionProcessUpdateFile() override;
    static void Declare(CClassInfo* info);
    bool Execute() override;

private:
    void Over(int outcome, const StagedVersions& staged);
    bool NamesOutcomeActions() const;
    // The staging on the calling thread, answered as a form without the outcome actions expects.
    bool StageHere();

    CFormAction* m_NoUpdateRequiredAction = nullptr;
    CFormAction* m_UpdateFailedAction = nullptr;
    CFormAction* m_NotStoredAction = nullptr;
    CFormAction* m_RefusedAction = nullptr;
    CRefString m_ProgressBarName;
};

// The bundle's patch entries and the names of the packs they rebuild, in the order they are saved.
struct UpdatePatchName {
    const char* entry;  // "Kelvane.upd"
    const char* base;   // "Kelvane"
};
extern const UpdatePatchName kUpdatePatches[3];

// The staging of a bundle, apart from the form action: true when files were staged (the current
// files then sit in "Backup/"); *nothingToDo is set when the bundle holds no patch, or when its
// packs are no newer than the installed ones (nothing of it is staged then); *notStored is set when
// it failed because a file could not be written here.
bool StageUpdateBundle(bool* nothingToDo, bool* notStored = nullptr, bool* refused = nullptr);
// A staged update that a visit left before the game installed it: every file of an update's own
// name in "Update/" carries a signature that holds, the current files are in "Backup/" and the
// staged packs are newer than the installed ones. Then it may be installed as it stands.
bool StagedUpdateWaiting();
