// Opens a web address in the user's browser.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CFormActionLaunchWebBrowser : public CFormAction {
    OM_FORM_ACTION(CFormActionLaunchWebBrowser)
    void ApplySubstitution(const CRefString& token, const CRefString& value) override { m_Url.ReplaceAll(token, value); }
    const CRefString& GetUrl() const { return m_Url; }

private:
    CRefString m_Url;
};
