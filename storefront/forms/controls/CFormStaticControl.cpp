// The static text control: unescaped text, natural width up to the wrap width, then wrapped.
#include "storefront/forms/controls/CFormStaticControl.h"

#include <algorithm>
#include <climits>

#include "storefront/forms/FormProperties.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJStaticText.h"

void CFormStaticControl::Declare(CClassInfo* info) {
    AddString(info, "Text", OM_FIELD_OFFSET(CFormStaticControl, m_Text));
    AddRangedInt(info, "Wrap Width", OM_FIELD_OFFSET(CFormStaticControl, m_WrapWidth), 64, 0, 99999);
    AddBool(info, "Use Finger Cursor", OM_FIELD_OFFSET(CFormStaticControl, m_UseFingerCursor), false);
}
OM_IMPLEMENT_CLASS(CFormStaticControl, CFormControl, 1.0f, &CFormStaticControl::Declare)

CFormStaticControl::~CFormStaticControl() {
    DestroyWidget();
    DestroyProperties();
}

void CFormStaticControl::PostLoadFixup() {
    CFormControl::PostLoadFixup();
    m_CurrentText = m_Text;
}

CJWindow* CFormStaticControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    m_Widget = new CJStaticText(themeSource, m_CurrentText.c_str());
    m_Widget->SetSpacing(2);
    m_Widget->SetDefaultPlacementFlags(m_Widget->GetDefaultPlacementFlags() | kPlaceNoGrow);
    m_Widget->SetFingerCursor(m_UseFingerCursor != 0);
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);
    UpdateWidget();
    return m_Widget;
}

int32_t CFormStaticControl::LinesAt(const CRefString& text, int32_t width) {
    m_Widget->SetWidth(0);
    m_Widget->SetText(text);
    const CRefString shown = m_Widget->GetWidth() > width ? GetToolkitGraphics().WrapText(m_Widget->GetFont(), text, width)
                                                          : text;
    return static_cast<int32_t>(shown.CountLines());
}

CRefString CFormStaticControl::FittedText(int32_t& wrapWidth) {
    if (!m_Substituted.HasValueAmongWords() || !m_Substituted.Matches(m_CurrentText)) return UnescapeControlText(m_CurrentText);
    // The label's box adds its spacing and frame on both sides of the lines.
    const int32_t margins = 2 * m_Widget->GetControlSpacing() + 2;
    const int32_t edge = RoomInParent(m_Widget, GetPositionMethod(), Scaled(GetX()));
    if (edge != INT32_MAX) wrapWidth = std::min(wrapWidth, std::max(edge - margins, 1));
    // The designer laid the text out with its tokens in place: those lines are the room its values get.
    const int32_t room = LinesAt(UnescapeControlText(m_Substituted.GetFormText()), wrapWidth);
    const int32_t width = wrapWidth;
    return UnescapeControlText(
        m_Substituted.Fit([&](const CRefString& text) { return LinesAt(UnescapeControlText(text), width) <= room; }));
}

void CFormStaticControl::UpdateWidget() {
    if (!m_Widget) return;
    int32_t wrapWidth = Scaled(m_WrapWidth);
    const CRefString text = FittedText(wrapWidth);
    m_Widget->SetWidth(0);
    m_Widget->SetText(text);
    if (m_Widget->GetWidth() > wrapWidth) {
        CFont* font = m_Widget->GetFont();
        TextLayout layout;
        layout.width = wrapWidth;
        layout.spacing = 2;
        m_Widget->SetWidth(wrapWidth);
        m_Widget->SetHeight(GetToolkitGraphics().WrappedHeight(font, text, layout));
        // The wrapped text comes last: the label sizes itself to it (every line, its spacing and
        // its margins), which is the size the lines need to be drawn in full.
        m_Widget->SetText(GetToolkitGraphics().WrapText(font, text, wrapWidth));
    }
    MoveWidgetToPosition(m_Widget);
}

void CFormStaticControl::SetText(const CRefString& text) {
    m_CurrentText = text;
    UpdateWidget();
}

void CFormStaticControl::DestroyWidget() {
    if (m_Widget) m_Widget->RequestClose();
    m_Widget = nullptr;
}

void CFormStaticControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    m_Substituted.Apply(m_Text, token, value);
    m_CurrentText.ReplaceAll(token, value);
    m_Text.ReplaceAll(token, value);
    CFormControl::ApplySubstitution(token, value);
}
