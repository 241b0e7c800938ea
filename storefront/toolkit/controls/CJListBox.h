// Rows of an item source: a flat list or a tree with expandable folders, one current row, smooth
// scrolling, movement keys, type-ahead search and sorting by text or number.
#pragma once

#include <vector>

#include "storefront/object/CItemTreeSource.h"
#include "storefront/toolkit/window/CJWindow.h"

class CJHeader;
class CJScrollBar;
class CNamedList;

// Decides which items a list shows: by their place in the source's named list when they have one,
// else by their text. A list entry at index 0 named "none" is always shown.
class CJListFilter {
public:
    virtual ~CJListFilter() = default;
    virtual bool ShowListItem(CNamedList* list, uint32_t index) = 0;
    virtual bool ShowText(const CRefString& text) = 0;
};

// The owner's replacement for the built-in row comparison: below zero sorts first before second.
using ListCompare = int32_t (*)(uint32_t sortColumn, const CRefString& first, const CRefString& second,
                                CItemTreeSource* source, ItemHandle firstItem, ItemHandle secondItem);

class CJListBox : public CJWindow {
public:
    struct Row {
        ItemHandle item = 0;
        uint8_t expanded = 0;
        uint8_t hasChildren = 0;
        uint32_t depth = 0;
        ItemHandle owner = 0;
        uint32_t lastChildMask = 0;
    };

    CJListBox(CJWindow* themeSource, CNamedList* list, CJListFilter* filter, int32_t widthFifths, uint32_t sortMode);
    CJListBox(CJWindow* themeSource, CItemTreeSource* source, CJListFilter* filter, int32_t widthFifths,
              uint32_t sortMode);
    ~CJListBox() override;

    virtual void DrawContents(CFrameInterface& target, int32_t bevelStyle);
    virtual ItemHandle GetCurrentItem() const;
    virtual void GetCurrentText(CRefString& out) const;
    virtual void SelectItem(ItemHandle item, bool silent);
    virtual void GetRowText(CRefString& out, int32_t row) const;
    virtual int32_t GetRowHeight() const;
    virtual int32_t GetIndent() const;
    virtual void Expand(int32_t row);
    // One row at (x, y): its connectors left of x, its icon, then its text textOffset further on.
    virtual void DrawRow(CFrameInterface& target, int32_t x, int32_t y, int32_t textOffset, int32_t row);
    // With a header of two or more columns, each tab-separated field in its column.
    virtual void DrawRowText(CFrameInterface& target, int32_t x, int32_t y, const CRefString& text);
    virtual int32_t GetRowSpacing() const { return m_rowSpacing; }
    // Each connector fills one indent-wide cell whose top-left is (x, y).
    virtual void DrawCornerConnector(CFrameInterface& target, int32_t x, int32_t y);
    virtual void DrawOpenTopConnector(CFrameInterface& target, int32_t x, int32_t y);
    virtual void DrawTeeConnector(CFrameInterface& target, int32_t x, int32_t y);
    virtual void DrawVerticalConnector(CFrameInterface& target, int32_t x, int32_t y);
    virtual void DrawSelectionBar(CFrameInterface& target, int32_t y);
    // Icons are centred on the given point by their own size.
    virtual void DrawOpenFolderIcon(CFrameInterface& target, int32_t centreX, int32_t centreY);
    virtual void DrawClosedFolderIcon(CFrameInterface& target, int32_t centreX, int32_t centreY);
    virtual void DrawFileIcon(CFrameInterface& target, int32_t centreX, int32_t centreY);
    virtual int32_t GetIconWidth() const;

    void SetItems(CNamedList* list, CJListFilter* filter);
    void SetItemSource(CItemTreeSource* source, CJListFilter* filter, bool showRoot);
    void SetCurrentRow(int32_t row, bool silent);
    int32_t GetCurrentRow() const { return m_currentRow; }
    void Collapse(int32_t row);
    void ExpandAll();
    void CollapseAll();
    void SetVisibleRows(int32_t n);
    int32_t GetVisibleRows() const { return m_visibleRows; }
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    const Row& GetRow(int32_t row) const { return m_rows[static_cast<size_t>(row)]; }
    void SetHeader(CJHeader* header) { m_header = header; }
    void SetCompare(ListCompare compare) { m_compare = compare; }
    void SetBeepOnTypeAheadFailure(bool on) { m_beep = on ? 1 : 0; }
    // A row whose text does not fit shows it whole in a tooltip under the pointer's row.
    void SetShowTruncatedTooltip(bool on) { m_showTruncated = on ? 1 : 0; }
    const CRefString& GetTypeAhead() const { return m_typeAhead; }
    int32_t GetTargetScroll() const { return m_targetScroll; }
    int32_t GetDisplayedScroll() const { return m_displayedScroll; }
    // Made while more rows exist than fit (two or more), else none.
    CJScrollBar* GetScrollBar() const { return m_scrollBar; }
    // The row under a screen point; -1 past the rows.
    int32_t RowAtPoint(const JPoint& point) const;
    // Both no-indent flags; the first alone marks the field of an editable combo box.
    void SetNoIndent(bool on) { m_noIndentFirst = m_noIndentSecond = on ? 1 : 0; }
    void SetFirstNoIndent(bool on) { m_noIndentFirst = on ? 1 : 0; }
    bool HasFirstNoIndent() const { return m_noIndentFirst != 0; }
    void SetNoFileIcons(bool on) { m_noFileIcons = on ? 1 : 0; }
    // A first child's connector then starts at its own middle instead of reaching up to its folder.
    void SetOpenTops(bool on) { m_openTops = on ? 1 : 0; }
    void SetBevelStyle(uint32_t style) { m_bevelStyle = style; }
    uint32_t GetSortMode() const { return m_sortMode; }
    void SetSortMode(uint32_t mode) { m_sortMode = mode; }
    CItemTreeSource* GetSource() const { return m_source; }
    CJListFilter* GetFilter() const { return m_filter; }
    bool IsTreeMode() const { return m_treeMode != 0; }
    int32_t GetWidestText() const { return m_widestText; }
    int32_t GetWidthLimit() const { return m_widthLimit; }
    int32_t GetMargin() const { return Margin(); }
    // Scrolls at once so that the given row is the first one shown.
    void ShowRowsFrom(int32_t row);

    void Draw(CFrameInterface& target) override;
    bool OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo) override;
    bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut) override;
    bool OnMouseWheel(int32_t delta, const JPoint& point) override;
    bool OnKeyDown(uint32_t key) override;
    void OnChildNotify(CJWindow* child, int32_t code) override;
    void SetRect(const Rect& rect) override;
    bool OnHover(const JPoint& point) override;

private:
    void Construct(CItemTreeSource* source, CJListFilter* filter, int32_t widthFifths, uint32_t sortMode);
    bool Accepts(ItemHandle item) const;
    bool IsSelectable(int32_t row) const;
    int32_t FillChildren(ItemHandle item, uint32_t depth, size_t at, uint32_t mask);
    void SortBlock(size_t first, size_t count);
    int32_t CompareTexts(const CRefString& a, const CRefString& b, ItemHandle ia, ItemHandle ib) const;
    int32_t FindRow(ItemHandle item) const;
    int32_t Margin() const;
    int32_t VisibleHeight() const;
    void RecountVisible();
    // Keeps the target scroll within the rows; the bar's thumb follows it.
    void ClampTarget();
    void UpdateScrollBar();
    void StepScroll();
    bool MoveKey(uint32_t key);
    bool TypeAhead(uint32_t c);
    // Ctrl+Tab: the next row containing the typed text after the current one, wrapping once.
    void NextTypeAheadMatch();
    int32_t FirstSelectable(int32_t from, int32_t step) const;
    bool IsIndented() const { return m_treeMode && !m_noIndentFirst && !m_noIndentSecond; }
    int32_t TextX(int32_t row) const;
    int32_t MeasureIcons() const;
    void DrawTypeAheadMarks(CFrameInterface& target, int32_t y);
    void DrawConnectorLines(CFrameInterface& target, int32_t x, int32_t y, bool up, bool down);
    void DrawIcon(CFrameInterface& target, const char* name, int32_t centreX, int32_t centreY);

    std::vector<Row> m_rows;
    int32_t m_currentRow = -1;
    int32_t m_displayedScroll = 0;
    int32_t m_targetScroll = 0;
    int32_t m_visibleRows = 1;
    int32_t m_rowsThatFit = 1;
    uint32_t m_sortMode = 0;
    CItemTreeSource* m_source = nullptr;
    int32_t m_widestText = 0;
    CJListFilter* m_filter = nullptr;
    CRefString m_typeAhead;
    int32_t m_matchPosition = 0;
    uint32_t m_lastTypedTick = 0;
    int32_t m_widthLimit = 0;
    uint8_t m_treeMode = 0;
    uint8_t m_noIndentFirst = 0;
    uint8_t m_noIndentSecond = 0;
    uint8_t m_noFileIcons = 0;
    uint8_t m_openTops = 0;
    uint8_t m_showTruncated = 0;
    int32_t m_iconWidth = 0;
    uint8_t m_noScrollBar = 0;
    uint8_t m_beep = 0;
    uint8_t m_bevel = 1;
    int32_t m_rowSpacing = 0;
    CJHeader* m_header = nullptr;
    CJScrollBar* m_scrollBar = nullptr;
    CNamedListSource m_ownSource;
    uint32_t m_bevelStyle = 0;
    ListCompare m_compare = nullptr;
};
