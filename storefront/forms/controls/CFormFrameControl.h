// A frame window control; at the top of a form it is a page, with the actions run when the page is
// entered, left or gets the Escape key.
#pragma once

#include "storefront/forms/CFormControl.h"

class CJFrameWindow;

class CFormFrameControl : public CFormControl {
    OM_DECLARE_CLASS(CFormFrameControl)
public:
    CFormFrameControl() { InitPropertyDefaults(); }
    ~CFormFrameControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override {}

    CFormAction* GetEnterAction() const { return m_EnterAction; }
    CFormAction* GetExitAction() const { return m_ExitAction; }
    CFormAction* GetEscapeKeyAction() const { return m_EscapeKeyAction; }
    bool IsModalWindow() const { return m_IsModalWindow != 0; }
    const CRefString& GetText() const { return m_Text; }
    CJFrameWindow* GetWidget() const { return m_Widget; }

private:
    CJFrameWindow* m_Widget = nullptr;
    CRefString m_Text;
    uint8_t m_FullScreen = 0;
    int32_t m_Width = 64;
    int32_t m_Height = 64;
    CFormAction* m_EnterAction = nullptr;
    CFormAction* m_ExitAction = nullptr;
    CFormAction* m_EscapeKeyAction = nullptr;
    uint8_t m_IsModalWindow = 0;
};
