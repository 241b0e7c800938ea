// Download actions find their control by name and class: a control of another class counts as none.
#include "storefront/frontend/download/DownloadActions.h"

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/frontend/download/CFormWebDownloadURLControl.h"
#include "storefront/frontend/http/CHttpClient.h"

// Declares the action's one stored field: the name that Execute uses to look up the download
// control.
void CFormActionInitiateWebDownloadURL::Declare(CClassInfo* info) {
    AddString(info, "Name Of Form Web Download URL Control",
              OM_FIELD_OFFSET(CFormActionInitiateWebDownloadURL, m_ControlName));
}
OM_IMPLEMENT_CLASS(CFormActionInitiateWebDownloadURL, CFormAction, 1.0f, &CFormActionInitiateWebDownloadURL::Declare)

bool CFormActionInitiateWebDownloadURL::Execute() {
    // The lookup checks the class as well as the name, so a control with that name but of another
    // class gives null, and the action then fails.
    auto* control = FindFormControl<CFormWebDownloadURLControl>(m_ControlName);
    // Start is called only on a control that was found. Its false result, for example when no
    // widget is shown or the download cannot start, becomes the action's result.
    return control && control->Start();
}

void CFormActionAutoDialWeb::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionAutoDialWeb, CFormAction, 1.0f, &CFormActionAutoDialWeb::Declare)

bool CFormActionAutoDialWeb::Execute() {
    (void)CHttpClient::Instance()->Dial();
    // The dial's result is dropped, so the action succeeds whatever Dial returns. With
    // CHttpClient, Dial always returns false.
    return true;
}
