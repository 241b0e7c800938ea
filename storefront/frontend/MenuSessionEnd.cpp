// The end of a menu session: the session's windows asked to close, the session marked over.
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

void CKelvaneState::EndMenuSession() {
    DeleteSessionObjects();
    // The session window is the desktop's child; it closes itself, with its tree, at the next tick.
    if (CScreenWindow* desktop = MenuSurface::Instance().GetDesktop())
        for (CJWindow* child = desktop->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            child->RequestClose();
    SetSessionActive(false);
}
