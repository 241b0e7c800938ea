// The record of the library's own module and of the game window it runs inside.
#pragma once

#include "platform/Win32.h"

class CHostWindow {
public:
    // The process-wide record, zeroed on the first call.
    static CHostWindow& Instance();

    // Raises and restores the game window; nothing before the first window message named it.
    void BringToFront();

    void* m_Module = nullptr;   // the library's module, stored when the process loads it
    HWND m_HostWindow = nullptr;  // the game window, stored with every window message passed in
};
