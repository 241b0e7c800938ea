// The web download control and its worker window.
#include "storefront/frontend/download/CFormWebDownloadURLControl.h"

#include <cstdio>
#include <string>

#include <strings.h>

#include "platform/Path.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/toolkit/window/WindowTypes.h"

namespace {

const char* const kSystemUpdatesText =
    "Updates of the catalogue come with your system's packages: update the game through them.";

}  // namespace

void CFormWebDownloadURLControl::Declare(CClassInfo* info) {
    CClassInfo* action = CFormAction::GetStaticClassInfo();
    AddString(info, "Source URL", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_SourceUrl));
    AddString(info, "Destination File Path", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_DestinationFilePath));
    AddString(info, "Name Of Status Form Static Control",
              OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_StatusControlName));
    AddOwnedPointer(info, "Transfer Succeeded Action", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_SucceededAction),
                    action);
    AddOwnedPointer(info, "Transfer Failed Action", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_FailedAction),
                    action);
    // Run in place of the failed transfer's action when the transfer failed on this computer's
    // side (its file could not be made or put in place), so the page need not blame the connection.
    AddOwnedPointer(info, "Not Stored Action", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_NotStoredAction),
                    action);
    // Run in place of the failed transfer's action when the server announces a file larger than an
    // update may be: it is not fetched, and fetching it again brings the same.
    AddOwnedPointer(info, "Too Large Action", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_TooLargeAction),
                    action);
    AddOwnedPointer(info, "Progress Tick Action", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_ProgressTickAction),
                    action);
    AddOwnedPointer(info, "No Update Key Action", OM_FIELD_OFFSET(CFormWebDownloadURLControl, m_NoUpdateKeyAction),
                    action);
}
OM_IMPLEMENT_CLASS(CFormWebDownloadURLControl, CFormControl, 1.0f, &CFormWebDownloadURLControl::Declare)

bool IsDownloadDestinationAllowed(const char* path) {
    if (!path) return false;
    const std::string slashed = platform::toSlashes(path);
    if (slashed.size() <= 7 || strncasecmp(slashed.c_str(), "Update/", 7) != 0) return false;
    const std::string rest = slashed.substr(7);
    return !rest.empty() && rest.back() != '/' && rest.front() != '/' &&
           platform::staysInside("Update", rest) &&
           rest.find(':') == std::string::npos;
}

CFormWebDownloadURLControl::~CFormWebDownloadURLControl() {
    DestroyWidget();
    DestroyProperties();
}

CJWindow* CFormWebDownloadURLControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    m_Widget = new CDownloadWorkerWindow(themeSource);
    if (m_SucceededAction) m_Widget->SetSuccessCallback(new CFormActionCallback(m_SucceededAction));
    if (m_FailedAction) m_Widget->SetFailureCallback(new CFormActionCallback(m_FailedAction));
    if (m_NotStoredAction) m_Widget->SetNotStoredCallback(new CFormActionCallback(m_NotStoredAction));
    if (m_TooLargeAction) m_Widget->SetTooLargeCallback(new CFormActionCallback(m_TooLargeAction));
    if (m_ProgressTickAction) m_Widget->SetProgressCallback(new CFormActionCallback(m_ProgressTickAction));
    m_Widget->SetStatusCallback(
        new CMethodCallback<CFormWebDownloadURLControl>(this, &CFormWebDownloadURLControl::ShowStatus));
    parent->AddChild(m_Widget, 5, nullptr, 0, 0, kPlacePixels);
    return m_Widget;
}

void CFormWebDownloadURLControl::DestroyWidget() {
    if (m_Widget) {
        // The window closes at the next tick; by then the actions its callbacks name may be gone,
        // and its transfer must not run on without anyone to report to.
        m_Widget->CancelTransfer();
        m_Widget->DetachCallbacks();
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
}

void CFormWebDownloadURLControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    m_SourceUrl.ReplaceAll(token, value);
    m_DestinationFilePath.ReplaceAll(token, value);
    CFormControl::ApplySubstitution(token, value);
}

bool CFormWebDownloadURLControl::Start() {
    if (!m_Widget) return false;
    if (!IsDownloadDestinationAllowed(m_DestinationFilePath.c_str())) {
        std::fprintf(stderr, "download: '%s' is not a file of the staging folder\n", m_DestinationFilePath.c_str());
        return false;
    }
    // An install that ships no update key would refuse whatever it fetched: its updates come with
    // the system's packages, and the page says so instead of fetching.
    if (LibraryIsInstalled() && !updatesig::HasPublicKey()) {
        if (auto* status = FindFormControl<CFormStaticControl>(m_StatusControlName)) status->SetText(kSystemUpdatesText);
        std::fprintf(stderr, "download: this install has no update key; nothing is fetched\n");
        // The page of a fetch (its heading, its bar) would tell of one that never comes: the page
        // moves on to what is true, at the next frame, once this page has been entered.
        if (m_NoUpdateKeyAction) m_Widget->RunAtNextFrame(new CFormActionCallback(m_NoUpdateKeyAction));
        return true;
    }
    return m_Widget->Start(m_SourceUrl.c_str(), m_DestinationFilePath.c_str());
}

void CFormWebDownloadURLControl::ShowStatus() {
    if (!m_Widget) return;
    if (auto* status = FindFormControl<CFormStaticControl>(m_StatusControlName)) status->SetText(m_Widget->GetStatusText());
}
