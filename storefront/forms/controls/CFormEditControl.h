// An edit-box control whose typed text is kept across page switches.
#pragma once

#include "storefront/forms/CFormControl.h"

class CJEditBox;

class CFormEditControl : public CFormControl {
    OM_DECLARE_CLASS(CFormEditControl)
public:
    CFormEditControl() { InitPropertyDefaults(); }
    ~CFormEditControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override;
    void PostLoadFixup() override;

    // Reads back what the user typed first.
    CRefString GetText();
    void SetText(const CRefString& text);
    CJEditBox* GetWidget() const { return m_Widget; }

private:
    CJEditBox* m_Widget = nullptr;
    int32_t m_ControlWidth = 30;
    uint8_t m_IsEditable = 1;
    CRefString m_DefaultText;
    CRefString m_CurrentText;
};
