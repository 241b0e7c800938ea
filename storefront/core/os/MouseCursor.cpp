// The saved cursor is overwritten by every hide and never cleared.
#include "storefront/core/os/MouseCursor.h"

#include "platform/Cursor.h"
#include "platform/Window.h"
#include "storefront/core/os/CHostWindow.h"

namespace {
HCURSOR g_savedCursor = nullptr;
}

void SetMousePosition(int x, int y) {
    // Without the game window there is no client area to place the point in.
    if (HWND host = CHostWindow::Instance().m_HostWindow) SetMousePos(host, x, y);
}

void HideMouseCursor() { g_savedCursor = SetCursor(nullptr); }

void ShowMouseCursor() { SetCursor(g_savedCursor ? g_savedCursor : LoadArrowCursor()); }
