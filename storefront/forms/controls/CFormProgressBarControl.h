// A progress-bar control counting ticks; the count survives page switches.
#pragma once

#include "storefront/forms/CFormControl.h"

class CJProgressBar;

class CFormProgressBarControl : public CFormControl {
    OM_DECLARE_CLASS(CFormProgressBarControl)
public:
    CFormProgressBarControl() { InitPropertyDefaults(); }
    ~CFormProgressBarControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void UpdateWidget() override;

    // Adds one to the count, stopping at INT32_MAX, and refreshes the widget if it exists.
    void Tick();
    void Reset();
    // The count is held apart from the widget, so it outlives DestroyWidget and a later Create.
    int32_t GetTickCount() const { return m_TickCount; }
    CJProgressBar* GetWidget() const { return m_Widget; }

private:
    CJProgressBar* m_Widget = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Starts at 0; only Reset lowers it.
    int32_t m_TickCount = 0;
};
