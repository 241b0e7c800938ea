// A control that plays its own rescaled copy of a frame sequence in a sequence window.
#pragma once

#include <memory>

#include "storefront/forms/CFormControl.h"
#include "storefront/graphics/Sequence/CSequence.h"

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
    // The control's own copy of the "Sequences" list item, each frame rescaled by the scale; made
    // at the first creation (null while the list has no sequence) and kept until the control dies.
    const CSequence* GetSequenceCopy() const { return m_Sequence.get(); }
    void MakeSequenceCopy(float scale);

private:
    CJSequenceWindow* m_Widget = nullptr;
    CRefString m_SequenceFileName;
    std::unique_ptr<CSequence> m_Sequence;
    uint8_t m_CopyMade = 0;
};
