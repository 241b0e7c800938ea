// The form actions of web downloads: starting a named download control, and dialling the
// system's default connection.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CFormActionInitiateWebDownloadURL : public CFormAction {
    OM_FORM_ACTION(CFormActionInitiateWebDownloadURL)

private:
    CRefString m_ControlName;
};

class CFormActionAutoDialWeb : public CFormAction {
    OM_FORM_ACTION(CFormActionAutoDialWeb)
};
