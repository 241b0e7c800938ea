// Equal-height rows under the columns of a header: grid lines, a selection bar, cells drawn by
// subclasses, selection by keys and the mouse, smooth scrolling and a scroll bar when rows overflow.
#pragma once

#include <memory>

#include "storefront/graphics/CColour.h"
#include "storefront/toolkit/window/CJWindow.h"

class CJHeader;
class CJScrollBar;

class CJGridControl : public CJWindow {
public:
    CJGridControl(CJWindow* themeSource, CJHeader* header);
    ~CJGridControl() override;

    virtual void OnColumnsResized() {}
    virtual void DrawCell(int32_t row, uint32_t column, CFrameInterface& target, const Rect& cell) {}
    virtual void DrawRowSelection(int32_t row, CFrameInterface& target, const Rect& rect);
    virtual void OnRowSelected(int32_t) {}
    virtual void OnRowActivated(int32_t) {}
    virtual CJScrollBar* CreateScrollBar();

    void SetRowCount(int32_t n);
    int32_t GetRowCount() const { return m_rowCount; }
    void SelectRow(int32_t row, bool silent);
    int32_t GetSelectedRow() const { return m_selectedRow; }
    void SetRowHeight(int32_t height);
    int32_t GetRowHeight() const { return m_rowHeight; }
    void EnsureRowVisible(int32_t row);
    void SetKeepScrollBar(bool on) { m_keepScrollBar = on ? 1 : 0; }
    int32_t GetScrollTarget() const { return m_scrollTarget; }
    int32_t GetDisplayedScroll() const { return m_displayed; }
    CJScrollBar* GetScrollBar() const { return m_scrollBar; }
    // The width the rows use: the window less the scroll bar.
    int32_t GetContentAreaWidth() const;

    void Draw(CFrameInterface& target) override;
    bool OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo) override;
    bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut) override;
    bool OnMouseWheel(int32_t delta, const JPoint& point) override;
    bool OnKeyDown(uint32_t key) override;
    void OnChildNotify(CJWindow* child, int32_t code) override;
    void SetRect(const Rect& rect) override;

private:
    int32_t ContentHeight() const { return m_rowCount > 0 ? m_rowCount * m_rowHeight : 1; }
    void ClampTarget();
    // The header's columns end one pixel past the content width, beside the bar when there is one.
    void FitHeader();
    void UpdateScrollBar();
    void StepScroll();

    CJHeader* m_header;
    CColour m_lineColour;
    int32_t m_rowCount = 0;
    CJScrollBar* m_scrollBar = nullptr;
    uint8_t m_keepScrollBar = 0;
    int32_t m_scrollTarget = 0;
    int32_t m_displayed = 0;
    int32_t m_rowHeight = 0;
    int32_t m_selectedRow = -1;
    uint8_t m_ready = 0;
    // Expires with the grid, so that the header's callback stops reaching it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
