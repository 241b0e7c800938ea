// The classic theme: window set-up and the shared instance.
#include "storefront/toolkit/theme/CJWindowClassicTheme.h"

#include "storefront/toolkit/theme/ClassicPainters.h"
#include "storefront/toolkit/window/CJWindow.h"

OM_IMPLEMENT_CLASS(CJWindowClassicTheme, CSkinTheme, 1.0f, nullptr)

CJWindowClassicTheme* GetClassicTheme()
{
    // A function-local static built on the first call and kept until program end, so every caller
    // shares one instance.
    static CJWindowClassicTheme theme;
    return &theme;
}

// Only the font is copied from the theme source. With a null source the window is left untouched.
void CJWindowClassicTheme::SetupWindow(CJWindow* window, CJWindow* themeSource)
{
    if (themeSource)
        window->SetFont(themeSource->GetFont());
}

// Each painter keeps this theme pointer and belongs to the window that asked for it.
CButtonPainter* CJWindowClassicTheme::CreateButtonPainter(CJButton* button)
{
    return new CClassicButtonPainter(button, this);
}

CStaticTextPainter* CJWindowClassicTheme::CreateStaticTextPainter(CJStaticText* text)
{
    return new CClassicStaticTextPainter(text, this);
}

CWindowPainter* CJWindowClassicTheme::CreateWindowPainter(CJFrameWindow* window)
{
    return new CClassicWindowPainter(window, this);
}
