// The filter list control of the catalogue's game list page: one radio entry per subset of the
// layout "Main"; picking one refills the game list.
#pragma once

#include <cstdint>

#include "storefront/forms/CFormControl.h"

class CReferralRadioList;

class CFormReferralFilterListControl : public CFormControl {
    OM_DECLARE_CLASS(CFormReferralFilterListControl)
public:
    CFormReferralFilterListControl() { InitPropertyDefaults(); }
    ~CFormReferralFilterListControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void UpdateWidget() override;
    virtual void SelectFilter(uint32_t index);

    uint32_t GetSelectedIndex() const { return m_SelectedIndex; }
    CReferralRadioList* GetWidget() const { return m_Widget; }

private:
    void OnSelectionChanged();

    CReferralRadioList* m_Widget = nullptr;
    int32_t m_SpaceAboveFirstEntry = 0;
    int32_t m_SpaceBelowLastEntry = 0;
    int32_t m_HeightOfEachEntry = 0;
    int32_t m_Width = 0;
    CRefString m_Title;
    uint32_t m_SelectedIndex = 0;
};
