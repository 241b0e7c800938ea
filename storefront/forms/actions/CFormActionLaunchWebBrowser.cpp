// The browser action: the address comes from data, so only plain http and https addresses are
// opened, through an argument vector; anything else answers false.
#include "storefront/forms/actions/CFormActionLaunchWebBrowser.h"

#include "storefront/core/os/ProcessLaunch.h"
#include "storefront/forms/FormProperties.h"

void CFormActionLaunchWebBrowser::Declare(CClassInfo* info) {
    AddString(info, "URL", OM_FIELD_OFFSET(CFormActionLaunchWebBrowser, m_Url));
}
OM_IMPLEMENT_CLASS(CFormActionLaunchWebBrowser, CFormAction, 1.0f, &CFormActionLaunchWebBrowser::Declare)

bool CFormActionLaunchWebBrowser::Execute() {
    if (m_Url.IsEmpty()) return false;
    return OpenUrlInBrowser(m_Url.c_str());
}
