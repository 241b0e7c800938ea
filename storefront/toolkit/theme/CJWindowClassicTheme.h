// The classic theme: windows drawn with their own texture and colours and thin bevel lines; the
// default theme of every window that is given none.
#pragma once

#include "storefront/toolkit/theme/CSkinTheme.h"

class CJWindowClassicTheme : public CSkinTheme {
    OM_DECLARE_CLASS(CJWindowClassicTheme)
public:
    CJWindowClassicTheme() { InitPropertyDefaults(); }
    ~CJWindowClassicTheme() override { DestroyProperties(); }

    void SetupWindow(CJWindow* window, CJWindow* themeSource) override;
    CButtonPainter* CreateButtonPainter(CJButton* button) override;
    CStaticTextPainter* CreateStaticTextPainter(CJStaticText* text) override;
    CWindowPainter* CreateWindowPainter(CJFrameWindow* window) override;
};

// The one shared instance, built on first use.
CJWindowClassicTheme* GetClassicTheme();
