// The end of a menu session: a running staging stopped, the session objects deleted, the shown pages closed, the session's
// windows asked to close, the session marked over.
#include "storefront/forms/CFormWindow.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

void CKelvaneState::EndMenuSession() {
    if (m_EndingSession) return;
    m_EndingSession = 1;
    // A staging stops with the visit and takes back what it had made as it winds down (at the next
    // visit's frames, or the shut-down's); the next visit's own staging starts after it, clean.
    StopStaging();
    DeleteSessionObjects();
    // The pages' exit actions run as they do when any other page replaces them; the widgets they
    // leave close with the window, at the next tick.
    if (CFormWindow* window = GetFormWindow()) window->ClosePages();
    // The session window is the desktop's child; it closes itself, with its tree, at the next tick.
    if (CScreenWindow* desktop = MenuSurface::Instance().GetDesktop())
        for (CJWindow* child = desktop->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            child->RequestClose();
    DropMenuSessionOpening();
    SetSessionActive(false);
    m_EndingSession = 0;
}
