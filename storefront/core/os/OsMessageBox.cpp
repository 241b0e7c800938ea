// Message boxes go through the platform layer, which writes them to stderr and its test hook.
#include "storefront/core/os/OsMessageBox.h"

#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "storefront/core/os/CHostWindow.h"

void ActivateDesktop() {}

void ShowMessageBox(const char* title, const char* text) {
    SetCursor(LoadArrowCursor());
    ActivateDesktop();
    MessageBoxA(CHostWindow::Instance().m_HostWindow, text, title, MB_OK);
    SetCursor(nullptr);
}
