// An image-button control drawn from up to four library frames, whose click runs an action.
#pragma once

#include <memory>

#include "storefront/forms/CFormControl.h"
#include "storefront/graphics/CFrameInterface.h"

class CJImageButton;

class CFormImageButtonControl : public CFormControl {
    OM_DECLARE_CLASS(CFormImageButtonControl)
public:
    CFormImageButtonControl() { InitPropertyDefaults(); }
    ~CFormImageButtonControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override {}

    void SetDefaultImage(const CRefString& imageName);
    // Makes ahead (PreparedScales.h) the scaled copy SetDefaultImage(imageName) will make on this
    // control's widget created at `scale`: the image at the size that creation works out.
    void PrepareDefaultImage(const CRefString& imageName, float scale) const;
    // Replaces the widget's click action (not owned) while the widget lives.
    void SetAction(CFormAction* action);
    CFormAction* GetAction() const { return m_Action; }
    CJImageButton* GetWidget() const { return m_Widget; }
    int32_t GetImageWidth() const { return m_ImageWidth; }
    int32_t GetImageHeight() const { return m_ImageHeight; }

    // The image states, in the order their frames are given to the widget.
    enum ImageSlot { kPressed, kHover, kDisabled, kDefault, kSlotCount };
    // The rescaled copy the state shows; null while it shows the library frame itself.
    const CFrameInterface* GetRescaledImage(ImageSlot slot) const { return m_Rescaled[slot].get(); }

private:
    void GiveImage(ImageSlot slot, CFrameInterface* frame);
    // The size the images are shown at, from the first of the state's frames the library gives, at
    // `scale`; false without any.
    bool ImageSizeAt(float scale, int32_t& width, int32_t& height) const;

    CJImageButton* m_Widget = nullptr;
    CRefString m_ButtonText;
    CRefString m_PressImageName;
    CRefString m_HoverImageName;
    CRefString m_DisableImageName;
    CRefString m_DefaultImageName;
    CFormAction* m_Action = nullptr;
    int32_t m_ScaledWidth = 0;
    int32_t m_ScaledHeight = 0;
    uint8_t m_UseFingerCursor = 0;
    int32_t m_ImageWidth = 0;
    int32_t m_ImageHeight = 0;
    std::unique_ptr<CFrameInterface> m_Rescaled[kSlotCount];
};
