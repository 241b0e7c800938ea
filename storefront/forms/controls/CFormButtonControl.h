// A push-button control whose click, hover and hover-off run actions.
#pragma once

#include "storefront/forms/CFormControl.h"
#include "storefront/forms/SubstitutedText.h"

class CJButton;

class CFormButtonControl : public CFormControl {
    OM_DECLARE_CLASS(CFormButtonControl)
public:
    CFormButtonControl() { InitPropertyDefaults(); }
    ~CFormButtonControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override;
    void PostLoadFixup() override;

    void SetButtonText(const CRefString& text);
    // Replaces the click action (not owned) until the widget is next destroyed.
    void SetAction(CFormAction* action);
    const CRefString& GetButtonText() const { return m_ButtonText; }
    CFormAction* GetAction() const { return m_Action; }
    CFormAction* GetCurrentAction() const { return m_CurrentAction; }
    CJButton* GetWidget() const { return m_Widget; }

private:
    void ResetCurrentActions();
    // The button's width for a text (the widget takes the text and sizes itself to it).
    int32_t WidthFor(const CRefString& text);
    // The text to show: a substituted value that would widen the button past its room is cut to fit.
    CRefString FittedText();

    CJButton* m_Widget = nullptr;
    CRefString m_ButtonText;
    CFormAction* m_Action = nullptr;
    CFormAction* m_HoverAction = nullptr;
    CFormAction* m_HoverOffAction = nullptr;
    int32_t m_Width = 0;
    uint8_t m_UseFingerCursor = 0;
    CFormAction* m_CurrentAction = nullptr;
    CFormAction* m_CurrentHoverAction = nullptr;
    CFormAction* m_CurrentHoverOffAction = nullptr;
    SubstitutedText m_Substituted;
};
