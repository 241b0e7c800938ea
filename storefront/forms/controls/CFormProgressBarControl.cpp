// The progress-bar control: a bar from 0 to 100 showing the tick count.
#include "storefront/forms/controls/CFormProgressBarControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/toolkit/controls/CJStaticText.h"

void CFormProgressBarControl::Declare(CClassInfo* info) {
    // Width and Height default to 0 and are held to 0..99999, in design units that UpdateWidget
    // scales.
    AddRangedInt(info, "Width", OM_FIELD_OFFSET(CFormProgressBarControl, m_Width), 0, 0, 99999);
    AddRangedInt(info, "Height", OM_FIELD_OFFSET(CFormProgressBarControl, m_Height), 0, 0, 99999);
}
OM_IMPLEMENT_CLASS(CFormProgressBarControl, CFormControl, 1.0f, &CFormProgressBarControl::Declare)

CFormProgressBarControl::~CFormProgressBarControl() {
    DestroyWidget();
    DestroyProperties();
}

CJWindow* CFormProgressBarControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    // The bar's range is 100; the tick count is shown as its text, even past that range.
    m_Widget = new CJProgressBar(themeSource, 100.0f);
    m_Widget->SetText(CRefString());
    // This is the unscaled design position; UpdateWidget then sizes the bar and moves it to its
    // final place.
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);
    UpdateWidget();
    return m_Widget;
}

void CFormProgressBarControl::UpdateWidget() {
    if (!m_Widget) return;
    m_Widget->SetWidth(Scaled(m_Width));
    m_Widget->SetHeight(Scaled(m_Height));
    m_Widget->SetTextInt(m_TickCount);
    MoveWidgetToPosition(m_Widget);
}

void CFormProgressBarControl::Tick() {
    // Nothing caps the count at the bar's range; it only must not wrap.
    if (m_TickCount < INT32_MAX) ++m_TickCount;
    UpdateWidget();
}

void CFormProgressBarControl::Reset() {
    // Tick and Reset work without a widget as well: UpdateWidget returns early, and the count is
    // kept for the next Create.
    m_TickCount = 0;
    UpdateWidget();
}

void CFormProgressBarControl::DestroyWidget() {
    // The pointer is dropped even though the close is only requested, so a second call does
    // nothing.
    if (m_Widget) m_Widget->RequestClose();
    m_Widget = nullptr;
}
