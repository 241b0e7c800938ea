// The classic theme: window set-up and the shared instance.
#include "storefront/toolkit/theme/CJWindowClassicTheme.h"

#include "storefront/toolkit/window/CJWindow.h"

OM_IMPLEMENT_CLASS(CJWindowClassicTheme, CSkinTheme, 1.0f, nullptr)

CJWindowClassicTheme* GetClassicTheme()
{
    static CJWindowClassicTheme theme;
    return &theme;
}

void CJWindowClassicTheme::SetupWindow(CJWindow* window, CJWindow* themeSource)
{
    if (themeSource)
        window->SetFont(themeSource->GetFont());
}

CButtonPainter* CJWindowClassicTheme::CreateButtonPainter(CJButton*) { return nullptr; }
CStaticTextPainter* CJWindowClassicTheme::CreateStaticTextPainter(CJStaticText*) { return nullptr; }
CWindowPainter* CJWindowClassicTheme::CreateWindowPainter(CJFrameWindow*) { return nullptr; }
