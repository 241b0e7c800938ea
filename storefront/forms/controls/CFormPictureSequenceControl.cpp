// The sequence control: a sequence window added at its anchored, scaled position.
#include "storefront/forms/controls/CFormPictureSequenceControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/toolkit/controls/CJSequenceWindow.h"

void CFormPictureSequenceControl::Declare(CClassInfo* info) {
    AddString(info, "Sequence File Name", OM_FIELD_OFFSET(CFormPictureSequenceControl, m_SequenceFileName));
}
OM_IMPLEMENT_CLASS(CFormPictureSequenceControl, CFormControl, 1.0f, &CFormPictureSequenceControl::Declare)

CFormPictureSequenceControl::~CFormPictureSequenceControl() {
    DestroyWidget();
    DestroyProperties();
}

CJWindow* CFormPictureSequenceControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    // The graphics layer has no sequence list yet: the window starts without a sequence.
    int32_t x = Scaled(GetX());
    int32_t y = Scaled(GetY());
    m_Widget = new CJSequenceWindow(themeSource, nullptr, "");
    ApplyPositionMethod(m_Widget, GetPositionMethod(), x, y);
    parent->AddChild(m_Widget, 5, nullptr, x, y, kPlacePixels);
    return m_Widget;
}

void CFormPictureSequenceControl::DestroyWidget() {
    if (m_Widget) m_Widget->RequestClose();
    m_Widget = nullptr;
}
