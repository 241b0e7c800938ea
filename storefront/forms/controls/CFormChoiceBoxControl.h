// A choice-box control over a list of texts, its selection kept across page switches; and the
// record of one choice.
#pragma once

#include "storefront/core/memory/CNamedList.h"
#include "storefront/forms/CFormControl.h"

class CJChoiceBox;

// One entry of a choice box's list: the text shown for that choice.
class CFormChoiceBoxSelection : public CObject {
    OM_DECLARE_CLASS(CFormChoiceBoxSelection)
public:
    CFormChoiceBoxSelection() { InitPropertyDefaults(); }
    ~CFormChoiceBoxSelection() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    // Mutable access, used by the control's ApplySubstitution.
    CRefString& Selection() { return m_Selection; }
    const CRefString& GetSelection() const { return m_Selection; }

private:
    CRefString m_Selection;
};

// The selection is an index into the choice list, kept in m_CurrentSelection while the widget is
// destroyed and recreated.
class CFormChoiceBoxControl : public CFormControl {
    OM_DECLARE_CLASS(CFormChoiceBoxControl)
public:
    CFormChoiceBoxControl() { InitPropertyDefaults(); }
    ~CFormChoiceBoxControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void ApplySubstitution(const CRefString& token, const CRefString& value) override;
    void UpdateWidget() override;
    void PostLoadFixup() override;

    // Reads the widget's selection back first.
    int32_t GetSelection();
    uint32_t GetChoiceCount() const { return m_ChoiceCount; }
    const CRefString& GetChoice(uint32_t i) const;
    CJChoiceBox* GetWidget() const { return m_Widget; }

private:
    // Copies the widget's current item into m_CurrentSelection when it is a valid index.
    void ReadBack();

    CJChoiceBox* m_Widget = nullptr;
    int32_t m_ControlWidth = 30;
    // Bound to "Choice List": m_ChoiceCount elements are in use, m_ChoiceCapacity allocated.
    CFormChoiceBoxSelection* m_ChoiceList = nullptr;
    uint32_t m_ChoiceCount = 0;
    uint32_t m_ChoiceCapacity = 0;
    // Loaded from "Default Selection" and copied to the current selection at each load.
    int32_t m_DefaultSelection = 0;
    int32_t m_CurrentSelection = 0;
    // Item list handed to the widget by address, rebuilt at each Create as choice text and index
    // pairs.
    CNamedValueList m_Items;
};
