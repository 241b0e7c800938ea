// The edit control: a bevelled edit box at least as wide as its design width.
#include "storefront/forms/controls/CFormEditControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/toolkit/controls/CJEditBox.h"

// Width defaults to 30 and Is Editable to true.
void CFormEditControl::Declare(CClassInfo* info) {
    AddRangedInt(info, "Control Width", OM_FIELD_OFFSET(CFormEditControl, m_ControlWidth), 30, 0, 99999);
    SetLastHelpText(info, "This is the width of the edit box.");
    AddBool(info, "Is Editable", OM_FIELD_OFFSET(CFormEditControl, m_IsEditable), true);
    AddString(info, "Default Text", OM_FIELD_OFFSET(CFormEditControl, m_DefaultText));
}
OM_IMPLEMENT_CLASS(CFormEditControl, CFormControl, 1.0f, &CFormEditControl::Declare)

CFormEditControl::~CFormEditControl() {
    DestroyWidget();
    DestroyProperties();
}

void CFormEditControl::PostLoadFixup() {
    CFormControl::PostLoadFixup();
    // Each load starts again from the default text.
    m_CurrentText = m_DefaultText;
}

CJWindow* CFormEditControl::Create(CJWindow*, CJWindow* parent, int32_t*) {
    // The widget starts with the current text, so what the user typed survives a page switch.
    m_Widget = new CJEditBox(parent, m_CurrentText.c_str());
    m_Widget->SetBevelStyle(5);
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);
    UpdateWidget();
    return m_Widget;
}

void CFormEditControl::UpdateWidget() {
    if (!m_Widget) return;
    // Only ever widens: a widget already wider than the scaled width keeps its width.
    const int32_t width = Scaled(m_ControlWidth);
    if (m_Widget->GetWidth() < width) m_Widget->SetWidth(width);
    // The widget shows the unescaped text, and GetText and DestroyWidget later read back that
    // shown text.
    m_Widget->SetText(UnescapeControlText(m_CurrentText));
    m_Widget->SetEditable(m_IsEditable != 0);
    MoveWidgetToPosition(m_Widget);
}

CRefString CFormEditControl::GetText() {
    // Refreshes from the widget while it exists, otherwise answers the text saved last.
    if (m_Widget) m_CurrentText = m_Widget->GetTextString();
    return m_CurrentText;
}

void CFormEditControl::SetText(const CRefString& text) {
    m_CurrentText = text;
    UpdateWidget();
}

void CFormEditControl::DestroyWidget() {
    if (m_Widget) {
        // Saved before closing so the text is kept for the next Create.
        m_CurrentText = m_Widget->GetTextString();
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
}

void CFormEditControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    // Both the current and the default text are substituted, so a later load that restores the
    // default keeps the substitution.
    m_CurrentText.ReplaceAll(token, value);
    m_DefaultText.ReplaceAll(token, value);
    CFormControl::ApplySubstitution(token, value);
}
