// Bringing the game window forward: shown (restored) and given the focus.
#include "storefront/core/os/CHostWindow.h"

#include "platform/Window.h"

CHostWindow& CHostWindow::Instance() {
    static CHostWindow record;
    return record;
}

void CHostWindow::BringToFront() {
    if (!m_HostWindow) return;
    SetFocus(m_HostWindow);
    ShowWindow(m_HostWindow, true);
}
