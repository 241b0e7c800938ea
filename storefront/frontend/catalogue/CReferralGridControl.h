// The grid under the catalogue's game list: each row draws one catalogue record's name and short
// description beside the place of its picture.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/toolkit/controls/CJGridControl.h"

class CReferralGridControl : public CJGridControl {
public:
    CReferralGridControl(CJWindow* themeSource, CJHeader* header, float scale);
    ~CReferralGridControl() override;

    void DrawCell(int32_t row, uint32_t column, CFrameInterface& target, const Rect& cell) override;

    // The catalogue index shown by each row, in row order.
    void SetShownRows(std::vector<int32_t> rows) { m_ShownRows = std::move(rows); }
    const std::vector<int32_t>& GetShownRows() const { return m_ShownRows; }
    float GetScale() const { return m_Scale; }

private:
    std::vector<int32_t> m_ShownRows;
    float m_Scale;
};

// The short description as a row shows it: wrapped to the width, and at most two lines, the
// second ending in "..." when there was more.
CRefString RowDescriptionText(const CFont* font, const CRefString& description, int32_t width);
