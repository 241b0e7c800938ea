// The sequence control: a sequence window over the control's rescaled copy of a list sequence,
// added at its anchored, scaled position.
#include "storefront/forms/controls/CFormPictureSequenceControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/toolkit/controls/CJSequenceWindow.h"

void CFormPictureSequenceControl::Declare(CClassInfo* info) {
    AddString(info, "Sequence File Name", OM_FIELD_OFFSET(CFormPictureSequenceControl, m_SequenceFileName));
}
OM_IMPLEMENT_CLASS(CFormPictureSequenceControl, CFormControl, 1.0f, &CFormPictureSequenceControl::Declare)

CFormPictureSequenceControl::~CFormPictureSequenceControl() {
    DestroyWidget();
    DestroyProperties();
}

void CFormPictureSequenceControl::MakeSequenceCopy(float scale) {
    m_CopyMade = 1;
    CSequenceList& list = GetSequenceList();
    // A name not in the list (-1) stands for the list's first sequence.
    const CSequence* source = list.GetSequence(static_cast<uint32_t>(list.FindIndexByName(m_SequenceFileName, -1)));
    if (!source) return;
    auto copy = std::make_unique<CSequence>();
    copy->SetFramesPerSecond(source->GetFramesPerSecond());
    copy->SetBlitTypeIndex(source->GetBlitTypeIndex());
    for (uint32_t i = 0; i < source->GetFrameCount(); ++i) {
        const CFrame* frame = source->GetFrame(i);
        const int32_t width = frame ? ScaleCoordinate(scale, static_cast<int32_t>(frame->GetWidth())) : 0;
        const int32_t height = frame ? ScaleCoordinate(scale, static_cast<int32_t>(frame->GetHeight())) : 0;
        // A frame scaled to nothing stays in the copy as an empty place, keeping the timing.
        CFrame* scaled = width > 0 && height > 0
                             ? ScaleFrame(frame, static_cast<uint32_t>(width), static_cast<uint32_t>(height))
                             : nullptr;
        copy->AddFrame(scaled, false, false);
    }
    m_Sequence = std::move(copy);
}

CJWindow* CFormPictureSequenceControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    if (!m_CopyMade) MakeSequenceCopy(GetScale());
    int32_t x = Scaled(GetX());
    int32_t y = Scaled(GetY());
    m_Widget = new CJSequenceWindow(themeSource, m_Sequence.get(), "");
    ApplyPositionMethod(m_Widget, GetPositionMethod(), x, y);
    parent->AddChild(m_Widget, 5, nullptr, x, y, kPlacePixels);
    return m_Widget;
}

void CFormPictureSequenceControl::DestroyWidget() {
    if (m_Widget) {
        // The close is deferred and the copy dies with the control, which may come first.
        m_Widget->SetSequence(nullptr);
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
}
