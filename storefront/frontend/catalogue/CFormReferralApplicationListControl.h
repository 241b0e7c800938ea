// The game list of the catalogue: one drawn row per game of the selected subset, each with a
// download button, a more-information button and the game's picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/forms/CFormControl.h"
#include "storefront/graphics/CFrameInterface.h"

class CJHeader;
class CJWindow;
class CReferralGridControl;

class CFormReferralApplicationListControl : public CFormControl {
    OM_DECLARE_CLASS(CFormReferralApplicationListControl)
public:
    CFormReferralApplicationListControl() { InitPropertyDefaults(); }
    ~CFormReferralApplicationListControl() override;
    static void Declare(CClassInfo* info);

    CJWindow* Create(CJWindow* themeSource, CJWindow* parent, int32_t* counter) override;
    void DestroyWidget() override;
    void UpdateWidget() override;

    // Shows the subset of the layout "Main" at the index (an empty list past its end).
    void SetSubset(uint32_t index);
    uint32_t GetSubsetIndex() const { return m_SubsetIndex; }
    CReferralGridControl* GetWidget() const { return m_Widget; }
    CJHeader* GetHeader() const { return m_Header; }
    // The three windows of each row, in row order: download, more information, picture.
    const std::vector<CJWindow*>& GetRowWindows() const { return m_RowWindows; }
    // The rows' pictures, rescaled from the library's frames, in row order.
    const std::vector<std::unique_ptr<CFrameInterface>>& GetPictures() const { return m_Pictures; }

private:
    void ClearRows();
    void AddRow(CJWindow* themeSource, uint32_t row, int32_t catalogueIndex);

    int32_t m_ControlWidth = 0;
    int32_t m_NumberOfRows = 0;
    int32_t m_HeightOfEachRow = 0;
    uint32_t m_SubsetIndex = 0;
    CReferralGridControl* m_Widget = nullptr;
    CJHeader* m_Header = nullptr;
    std::vector<CJWindow*> m_RowWindows;
    std::vector<std::unique_ptr<CFrameInterface>> m_Pictures;
};
