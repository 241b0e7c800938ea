// A static text control: a label that shows its current text, wrapped at a design width.
#pragma once

#include "storefront/forms/CFormControl.h"
#include "storefront/forms/SubstitutedText.h"

class CJStaticText;

class CFormStaticControl : public CFormControl {
    OM_DECLARE_CLASS(CFormStaticControl)
public:
    CFormStaticControl() { InitPropertyDefaults(); }
    ~CFormStaticControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override;
    void PostLoadFixup() override;

    void SetText(const CRefString& text);
    void RestoreDefaultText() { SetText(m_Text); }
    CRefString GetText() const { return m_CurrentText; }
    CJStaticText* GetWidget() const { return m_Widget; }

private:
    // Lines the widget shows for `text` under the wrap rule at `width`.
    int32_t LinesAt(const CRefString& text, int32_t width);
    // The unescaped text to show and the width to wrap it at: a substituted value that would take
    // the text onto more lines than its token took, or past the parent's edge, is cut to fit.
    CRefString FittedText(int32_t& wrapWidth);

    CJStaticText* m_Widget = nullptr;
    CRefString m_Text;
    int32_t m_WrapWidth = 64;
    uint8_t m_UseFingerCursor = 0;
    CRefString m_CurrentText;
    SubstitutedText m_Substituted;
};
