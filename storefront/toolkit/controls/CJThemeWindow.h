// A window that only carries a named skin theme, to be given as the theme source of new windows.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"

class CJThemeWindow : public CJWindow {
public:
    // A skin name that no file provides ends the process with the list's missing-item message.
    explicit CJThemeWindow(const char* themeName);
};
