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
    void Draw(CFrameInterface& target) override;

    // A child placed for a row at its unscrolled position: it moves with the rows as they scroll.
    void TrackRowWindow(CJWindow* window);
    void ForgetRowWindows() { m_RowWindows.clear(); }

    // The catalogue index shown by each row, in row order.
    void SetShownRows(std::vector<int32_t> rows) { m_ShownRows = std::move(rows); }
    const std::vector<int32_t>& GetShownRows() const { return m_ShownRows; }
    float GetScale() const { return m_Scale; }

private:
    struct RowWindow {
        CJWindow* window;
        int32_t top;  // with the rows unscrolled
    };
    // The grid scrolls its rows itself, not through the window's scroll position, so the rows'
    // children are moved along before each drawing.
    void FollowScroll();

    std::vector<int32_t> m_ShownRows;
    std::vector<RowWindow> m_RowWindows;
    float m_Scale;
};

// The short description as a row shows it: wrapped to the width, and at most two lines, the
// second ending in "..." when there was more.
CRefString RowDescriptionText(const CFont* font, const CRefString& description, int32_t width);
