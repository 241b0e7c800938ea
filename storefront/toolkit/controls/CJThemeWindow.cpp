// The theme window: its theme looked up in the skin manager by name.
#include "storefront/toolkit/controls/CJThemeWindow.h"

#include "storefront/toolkit/theme/CSkinManager.h"

CJThemeWindow::CJThemeWindow(const char* themeName) : CJWindow(nullptr, nullptr)
{
    CSkinManager& skins = GetSkinManager();
    const int32_t index = skins.FindIndexOrFail(themeName, -1);
    if (CSkinTheme* theme = skins.GetRecord(static_cast<uint32_t>(index)))
        SetTheme(theme);
}
