// A check-box control whose state is kept at each click and across page switches.
#pragma once

#include "storefront/forms/CFormControl.h"

class CJCheckBox;

// The state lives in m_CurrentState, not the widget, so Create restores it after a page switch
// destroyed the old widget.
class CFormCheckBoxControl : public CFormControl {
    OM_DECLARE_CLASS(CFormCheckBoxControl)
public:
    CFormCheckBoxControl() { InitPropertyDefaults(); }
    ~CFormCheckBoxControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override;
    void PostLoadFixup() override;

    // Public so the click callback made in Create can reach it.
    void OnClicked();
    bool GetState() const { return m_CurrentState != 0; }
    void SetState(bool on);
    CJCheckBox* GetWidget() const { return m_Widget; }

private:
    CJCheckBox* m_Widget = nullptr;
    CRefString m_DefaultLabel;
    CRefString m_UnCheckedLabel;
    // Loaded from "Default State"; 1 is ticked.
    uint8_t m_DefaultState = 1;
    // Copied from the default at PostLoadFixup, then changed by clicks and SetState; nonzero is
    // ticked.
    uint8_t m_CurrentState = 1;
};
