// The picture control: the named frame at its design size (or its own size) times the scale, as a
// rescaled copy when that is not the frame's own size.
#include "storefront/forms/controls/CFormPictureControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/forms/controls/ControlFrames.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

void CFormPictureControl::Declare(CClassInfo* info) {
    AddString(info, "Image File Name", OM_FIELD_OFFSET(CFormPictureControl, m_ImageFileName));
    AddPlainInt(info, "Scaled Width", OM_FIELD_OFFSET(CFormPictureControl, m_ScaledWidth), 0);
    AddPlainInt(info, "Scaled Height", OM_FIELD_OFFSET(CFormPictureControl, m_ScaledHeight), 0);
}
OM_IMPLEMENT_CLASS(CFormPictureControl, CFormControl, 1.0f, &CFormPictureControl::Declare)

CFormPictureControl::~CFormPictureControl() {
    DestroyWidget();
    DestroyProperties();
}

CJWindow* CFormPictureControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    m_Widget = new CJPictureWindow(themeSource, nullptr, 0, 0);
    m_Widget->SetText(CRefString());
    m_Widget->SetDefaultPlacementFlags(m_Widget->GetDefaultPlacementFlags() | kPlaceNoGrow);
    parent->AddChild(m_Widget, 5, nullptr, 0, 0, kPlacePixels);
    UpdateWidget();
    return m_Widget;
}

void CFormPictureControl::UpdateWidget() {
    if (!m_Widget) return;
    ToolkitGraphics& graphics = GetToolkitGraphics();
    CFrameInterface* frame = graphics.LibraryFrame(nullptr, m_ImageFileName.c_str());
    // A picture the library lacks shows "!None", and without that the library's first frame.
    if (!frame) frame = graphics.LibraryFrameOrFirst(nullptr, "!None");
    const int32_t frameWidth = frame ? static_cast<int32_t>(frame->GetWidth()) : 0;
    const int32_t frameHeight = frame ? static_cast<int32_t>(frame->GetHeight()) : 0;
    const int32_t width = Scaled(m_ScaledWidth ? m_ScaledWidth : frameWidth);
    const int32_t height = Scaled(m_ScaledHeight ? m_ScaledHeight : frameHeight);
    m_Widget->SetWidth(width);
    m_Widget->SetHeight(height);
    m_Widget->SetPicture(FrameAtSize(frame, width, height, m_RescaledFrame), 0, 0);
    MoveWidgetToPosition(m_Widget);
}

void CFormPictureControl::SetImage(const CRefString& imageName) {
    m_ImageFileName = imageName;
    UpdateWidget();
}

void CFormPictureControl::DestroyWidget() {
    if (m_Widget) {
        // The close is deferred: the window must not show the copy freed below meanwhile.
        m_Widget->SetPicture(nullptr, 0, 0);
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
    m_RescaledFrame.reset();
}
