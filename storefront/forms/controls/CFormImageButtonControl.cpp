// The image-button control: images sized from the first frame found (rescaled copies where a
// frame has another size), anchored by the position method; with no frame at all the button is
// added but never moved.
#include "storefront/forms/controls/CFormImageButtonControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/ControlFrames.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/graphics/Proxy/PreparedScales.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJImageButton.h"

namespace {
// A name the library lacks still gives a frame (the library's first); an empty one names none.
CFrameInterface* FrameNamed(const CRefString& name) {
    return name.HasText() ? GetToolkitGraphics().LibraryFrameOrFirst(nullptr, name.c_str()) : nullptr;
}
}  // namespace

void CFormImageButtonControl::Declare(CClassInfo* info) {
    AddString(info, "Button Text", OM_FIELD_OFFSET(CFormImageButtonControl, m_ButtonText));
    AddString(info, "Press Image Name", OM_FIELD_OFFSET(CFormImageButtonControl, m_PressImageName));
    AddString(info, "Hover Image Name", OM_FIELD_OFFSET(CFormImageButtonControl, m_HoverImageName));
    AddString(info, "Disable Image Name", OM_FIELD_OFFSET(CFormImageButtonControl, m_DisableImageName));
    AddString(info, "Default Image Name", OM_FIELD_OFFSET(CFormImageButtonControl, m_DefaultImageName));
    AddOwnedPointer(info, "Action", OM_FIELD_OFFSET(CFormImageButtonControl, m_Action),
                    CFormAction::GetStaticClassInfo());
    // A value of 0 for Scaled Width or Scaled Height means the reference frame's own width or
    // height is used; see ImageSizeAt.
    AddPlainInt(info, "Scaled Width", OM_FIELD_OFFSET(CFormImageButtonControl, m_ScaledWidth), 0);
    AddPlainInt(info, "Scaled Height", OM_FIELD_OFFSET(CFormImageButtonControl, m_ScaledHeight), 0);
    AddBool(info, "Use Finger Cursor", OM_FIELD_OFFSET(CFormImageButtonControl, m_UseFingerCursor), false);
}
OM_IMPLEMENT_CLASS(CFormImageButtonControl, CFormControl, 1.0f, &CFormImageButtonControl::Declare)

CFormImageButtonControl::~CFormImageButtonControl() {
    // Callbacks are detached while m_Widget still points at the button, because DestroyWidget
    // clears it.
    if (m_Widget) m_Widget->DetachCallbacks();
    DestroyWidget();
    DestroyProperties();
}

CJWindow* CFormImageButtonControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    m_Widget = new CJImageButton(themeSource, m_ButtonText.c_str(), nullptr);
    m_Widget->SetDefaultPlacementFlags(m_Widget->GetDefaultPlacementFlags() | kPlaceNoGrow);
    m_Widget->SetFingerCursor(m_UseFingerCursor != 0);
    // Without an action, the button gets no click callback.
    if (m_Action) m_Widget->SetClickCallback(new CFormActionCallback(m_Action));
    // This is the unscaled design position; MoveWidgetToPosition below sets the final one only
    // when an image size was found.
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);

    // This fills m_ImageWidth and m_ImageHeight, which GiveImage reads, so it must come before the
    // images are given.
    if (!ImageSizeAt(GetScale(), m_ImageWidth, m_ImageHeight)) return m_Widget;
    // A state with an empty name keeps no image, because GiveImage skips a null frame.
    GiveImage(kPressed, FrameNamed(m_PressImageName));
    GiveImage(kHover, FrameNamed(m_HoverImageName));
    GiveImage(kDisabled, FrameNamed(m_DisableImageName));
    GiveImage(kDefault, FrameNamed(m_DefaultImageName));
    m_Widget->SetSize(m_ImageWidth, m_ImageHeight);
    MoveWidgetToPosition(m_Widget);
    return m_Widget;
}

bool CFormImageButtonControl::ImageSizeAt(float scale, int32_t& width, int32_t& height) const {
    CFrameInterface* reference = nullptr;
    // The names are tried in the order default, press, hover, disable; the first name that gives a
    // frame sets the size for all states.
    for (const CRefString* name : {&m_DefaultImageName, &m_PressImageName, &m_HoverImageName, &m_DisableImageName})
        if ((reference = FrameNamed(*name))) break;
    if (!reference) return false;
    // For example, a Scaled Width of 0 with a 40-pixel-wide reference gives ScaleCoordinate(scale,
    // 40), while a Scaled Width of 50 ignores the frame's width.
    width = ScaleCoordinate(scale, m_ScaledWidth ? m_ScaledWidth : static_cast<int32_t>(reference->GetWidth()));
    height = ScaleCoordinate(scale, m_ScaledHeight ? m_ScaledHeight : static_cast<int32_t>(reference->GetHeight()));
    return true;
}

void CFormImageButtonControl::PrepareDefaultImage(const CRefString& imageName, float scale) const {
    CFrameInterface* frame = FrameNamed(imageName);
    int32_t width = 0;
    int32_t height = 0;
    // Nothing is prepared for a missing frame, for no reference frame, or for a size of zero or
    // less.
    if (!frame || !ImageSizeAt(scale, width, height) || width <= 0 || height <= 0) return;
    // A frame already at the wanted size is shown as it is, so no copy is made.
    if (static_cast<int32_t>(frame->GetWidth()) == width && static_cast<int32_t>(frame->GetHeight()) == height) return;
    PrepareScaledCopy(frame, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

// Each state shows its frame at the image size worked out at creation.
void CFormImageButtonControl::GiveImage(ImageSlot slot, CFrameInterface* frame) {
    if (!frame || !m_Widget) return;
    // The slot's entry in m_Rescaled holds any copy FrameAtSize makes, and DestroyWidget frees it.
    CFrameInterface* shown = FrameAtSize(frame, m_ImageWidth, m_ImageHeight, m_Rescaled[slot]);
    switch (slot) {
        case kPressed: m_Widget->SetPressedImage(shown); break;
        case kHover: m_Widget->SetHoverImage(shown); break;
        case kDisabled: m_Widget->SetDisabledImage(shown); break;
        // kDefault, and any other value, set the default image.
        default: m_Widget->SetDefaultImage(shown); break;
    }
}

void CFormImageButtonControl::SetDefaultImage(const CRefString& imageName) {
    m_DefaultImageName = imageName;
    // The name is stored even without a widget, so the next Create uses it; an empty name leaves
    // the current image shown.
    if (!m_Widget || imageName.IsEmpty()) return;
    // The image is shown at the size worked out at creation, not at the new frame's own size.
    GiveImage(kDefault, FrameNamed(imageName));
}

void CFormImageButtonControl::SetAction(CFormAction* action) {
    // A null action, or no widget, leaves the current click callback in place.
    if (action && m_Widget) m_Widget->SetClickCallback(new CFormActionCallback(action));
}

void CFormImageButtonControl::DestroyWidget() {
    if (m_Widget) {
        // The close is deferred: the button must not show the copies freed below meanwhile.
        m_Widget->SetPressedImage(nullptr);
        m_Widget->SetHoverImage(nullptr);
        m_Widget->SetDisabledImage(nullptr);
        m_Widget->SetDefaultImage(nullptr);
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
    // The copies are freed only after every state has been cleared and the close requested.
    for (auto& copy : m_Rescaled) copy.reset();
}

void CFormImageButtonControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    // The token reaches the button text and the action, if one is set, then the base class.
    m_ButtonText.ReplaceAll(token, value);
    if (m_Action) m_Action->ApplySubstitution(token, value);
    CFormControl::ApplySubstitution(token, value);
}
