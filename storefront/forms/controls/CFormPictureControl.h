// A picture control showing one frame of the frame library, "!None" standing in for a missing one.
#pragma once

#include <memory>

#include "storefront/forms/CFormControl.h"
#include "storefront/graphics/CFrameInterface.h"

class CJPictureWindow;

class CFormPictureControl : public CFormControl {
    OM_DECLARE_CLASS(CFormPictureControl)
public:
    CFormPictureControl() { InitPropertyDefaults(); }
    ~CFormPictureControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void UpdateWidget() override;

    void SetImage(const CRefString& imageName);
    const CRefString& GetImageName() const { return m_ImageFileName; }
    CJPictureWindow* GetWidget() const { return m_Widget; }
    // The rescaled copy shown while the frame's own size is not the wanted one; null otherwise.
    const CFrameInterface* GetRescaledFrame() const { return m_RescaledFrame.get(); }

private:
    CJPictureWindow* m_Widget = nullptr;
    CRefString m_ImageFileName;
    int32_t m_ScaledWidth = 0;
    int32_t m_ScaledHeight = 0;
    std::unique_ptr<CFrameInterface> m_RescaledFrame;
};
