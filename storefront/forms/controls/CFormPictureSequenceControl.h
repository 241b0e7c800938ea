// A control that plays a frame sequence in a sequence window.
#pragma once

#include "storefront/forms/CFormControl.h"

class CJSequenceWindow;

class CFormPictureSequenceControl : public CFormControl {
    OM_DECLARE_CLASS(CFormPictureSequenceControl)
public:
    CFormPictureSequenceControl() { InitPropertyDefaults(); }
    ~CFormPictureSequenceControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void UpdateWidget() override {}

    const CRefString& GetSequenceName() const { return m_SequenceFileName; }
    CJSequenceWindow* GetWidget() const { return m_Widget; }

private:
    CJSequenceWindow* m_Widget = nullptr;
    CRefString m_SequenceFileName;
};
