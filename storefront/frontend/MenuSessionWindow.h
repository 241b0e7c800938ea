// The menu session's window: a form window that fills the menu, registers the session's
// substitution values and shows the catalogue's layout form.
#pragma once

#include <cstdint>

#include "storefront/forms/CFormWindow.h"

class CMenuSessionWindow : public CFormWindow {
public:
    // The window is as large as the desktop; fonts and scroll bars take the menu's scale.
    CMenuSessionWindow(CJWindow* themeSource, uint16_t MenuType, float scale);
    // The same window without its form yet: ContinueOpening shows it, a part a step.
    CMenuSessionWindow(CJWindow* themeSource, float scale, bool formLater);
    ~CMenuSessionWindow() override;

    // One part of the form's showing: the form read, then shown with its lists filled from the
    // catalogue; true once all of it is done.
    bool ContinueOpening();

private:
    int m_OpeningStep = 0;
    CForm* m_PreparedForm = nullptr;
};

// The name of the form the catalogue session shows first.
constexpr const char* kMenuLayoutForm = "OMReferralLayout";

// Hook for filling the catalogue's lists once the layout form is shown (subset index). The catalogue
// screens install it; without one the lists stay as the form built them.
using ReferralListFiller = void (*)(int32_t subset);
void SetReferralListFiller(ReferralListFiller filler);
