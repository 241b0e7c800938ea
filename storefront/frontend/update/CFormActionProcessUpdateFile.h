// The form action that turns a downloaded, signed update bundle "Update/Update.red" into rebuilt
// packs (and perhaps a new library) staged in "Update/", with the current files backed up.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CFormActionProcessUpdateFile : public CFormAction {
    OM_FORM_ACTION(CFormActionProcessUpdateFile)

private:
    CFormAction* m_NoUpdateRequiredAction = nullptr;
};

// The bundle's patch entries and the names of the packs they rebuild, in the order they are saved.
struct UpdatePatchName {
    const char* entry;  // "Kelvane.upd"
    const char* base;   // "Kelvane"
};
extern const UpdatePatchName kUpdatePatches[3];

// The staging of a bundle, apart from the form action: true when files were staged (the current
// files then sit in "Backup/"); *nothingToDo is set when the bundle holds no patch, or when its
// packs are no newer than the installed ones (nothing of it is staged then).
bool StageUpdateBundle(bool* nothingToDo);
