// The combo box and its drop-down list: opening under or above the field, following the list's
// choice, closing with or without it, and the choice box.
#include "storefront/toolkit/controls/CJComboBox.h"

#include <algorithm>

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

// One UTF-16 unit, passed with length 1 as the drop button's label.
const char16_t kDownTriangle[] = {0x25BC};

}  // namespace

// Modal, opaque and in the combo's list style; 9999 is passed as the width argument.
CJDropDownList::CJDropDownList(CJComboBox* combo, CItemTreeSource* source, CJListFilter* filter, uint32_t sortMode)
    : CJListBox(combo, source, filter, 9999, sortMode), m_combo(combo)
{
    SetModal(true);
    SetTransparent(false);
    SetBevelStyle(combo->GetListStyle());
}

CJDropDownList::~CJDropDownList()
{
    // Tells the combo, so it does not keep a pointer to a deleted list.
    if (m_combo)
        m_combo->ListGone(this);
}

// Closes (restoring the saved choice unless keep), gives the combo back its place among its
// siblings, then notifies its parent only when report is set.
void CJDropDownList::CloseAndReport(bool keep, bool report)
{
    CJComboBox* combo = m_combo;
    if (!combo)
        return;
    combo->Close(keep);
    if (CJWindow* parent = combo->GetParent())
        parent->ActivateChild(combo);
    if (report)
        combo->NotifyParent(0);
}

bool CJDropDownList::OnMouseDown(int32_t button, const JPoint& point)
{
    // Once closing, every click is swallowed; a click outside the list cancels without reporting.
    if (m_closing)
        return true;
    if (!HitTest(point)) {
        CloseAndReport(false, false);
        return true;
    }
    return CJListBox::OnMouseDown(button, point);
}

bool CJDropDownList::OnMouseUp(int32_t button, const JPoint& point)
{
    const bool taken = CJListBox::OnMouseUp(button, point);
    if (m_closing || button != 0 || !HitTest(point) || GetCurrentRow() < 0)
        return taken;
    const Row& row = GetRow(GetCurrentRow());
    // A row with children expands or collapses instead of being chosen; a leaf is chosen and
    // closes the list.
    if (row.hasChildren) {
        if (row.expanded)
            Collapse(GetCurrentRow());
        else
            Expand(GetCurrentRow());
        return true;
    }
    CloseAndReport(true, true);
    return true;
}

bool CJDropDownList::OnKeyDown(uint32_t key)
{
    if (m_closing)
        return true;
    // F4 or Enter choose only when there is a current item; Escape cancels and restores the saved
    // choice.
    if ((key == kKeyF4 || key == kKeyEnter) && GetCurrentItem() != -1) {
        CloseAndReport(true, true);
        return true;
    }
    if (key == kKeyEscape) {
        CloseAndReport(false, false);
        return true;
    }
    return CJListBox::OnKeyDown(key);
}

void CJDropDownList::SetFocus(bool on)
{
    CJListBox::SetFocus(on);
    // Losing focus closes the list and keeps the choice.
    if (!on && !m_closing && m_combo)
        m_combo->Close(true);
}

void CJDropDownList::NotifyParent(int32_t code)
{
    // Goes to the combo, which copies the list's current item into the field on code 1.
    if (m_combo)
        m_combo->OnChildNotify(this, code);
}

void CJDropDownList::Expand(int32_t row)
{
    CJListBox::Expand(row);
    if (!m_combo || m_closing)
        return;
    // m_closing is set while resizing and moving so handlers that check it ignore events raised
    // meanwhile, then restored.
    const uint8_t wasClosing = m_closing;
    m_closing = 1;
    // E.g. widest text 180, limit 150, margin 3 gives 150 + 6 + 1 = 157.
    const int32_t width = std::min(GetWidestText(), GetWidthLimit()) + 2 * GetMargin() + 1;
    SetWidth(width);
    if (CScreenWindow* screen = GetScreen()) {
        // Shifts left by the overhang, e.g. a right edge at 660 on a 640-wide screen moves left by
        // 20.
        const int32_t over = m_screenRect.x2 - screen->GetWidth();
        if (over > 0)
            MoveTo(m_rect.x1 - over, m_rect.y1);
    }
    m_closing = wasClosing;
}

void CJDropDownList::Draw(CFrameInterface& target)
{
    // The texture source is offset by the displayed scroll, so the background moves with the rows.
    if (!IsTransparent()) {
        Rect area{0, 0, GetWidth(), GetHeight()};
        Rect source = area;
        source.Offset(0, GetDisplayedScroll());
        GetToolkitGraphics().TileTexture(target, GetWindowTexture(), area, source);
    }
    CJListBox::Draw(target);
}

CJComboBox::CJComboBox(CJWindow* themeSource, int32_t widthArgument) : CJWindow(themeSource, "")
{
    m_focusable = 1;
    // Divides before multiplying: font height 12 and width argument 10 give 12 / 5 * 10 = 20.
    m_widthPixels = FontHeight(m_font) / 5 * widthArgument;
    m_button = CreateDropButton(this);
    m_field = new CJListBox(this, static_cast<CItemTreeSource*>(nullptr), nullptr, widthArgument, 0);
    m_field->SetNoIndent(true);
    m_field->SetFocusable(false);
    m_button->SetFocusable(false);
    AddChild(m_field, 0, nullptr, 0, 0, 0);
    AddChild(m_button, 13, m_field, 0, 0, kPlacePixels);
    m_fieldStyle = 0;
    m_listStyle = 1;
    m_field->SetBevelStyle(m_fieldStyle);
    ActivateChild(m_field);
}

CJComboBox::~CJComboBox()
{
    Close(true);
    if (m_list) {
        m_list->Detach();
        m_list = nullptr;
    }
}

CJButton* CJComboBox::CreateDropButton(CJWindow* themeSource)
{
    return new CJButton(themeSource, CRefString(kDownTriangle, 1), nullptr);
}

ItemHandle CJComboBox::GetCurrentItem() const { return m_field ? m_field->GetCurrentItem() : -1; }

void CJComboBox::GetCurrentText(CRefString& out) const
{
    if (m_field)
        m_field->GetCurrentText(out);
    else
        out.Empty();
}

void CJComboBox::SetItems(CNamedList* list, CJListFilter* filter)
{
    m_field->SetItems(list, filter);
    if (m_list)
        m_list->SetItems(list, filter);
    SetRect(m_rect);
}

void CJComboBox::SetItemSource(CItemTreeSource* source, CJListFilter* filter)
{
    m_field->SetItemSource(source, filter, false);
    const int32_t width = std::min(m_field->GetWidestText(), m_field->GetWidthLimit()) + 2 * m_field->GetMargin() + 1;
    m_field->SetWidth(width);
    m_button->Place(13, m_field, 0, 0, kPlacePixels);
}

void CJComboBox::SetSelection(ItemHandle item, bool silent) { m_field->SelectItem(item, silent); }

void CJComboBox::SetPartFlag(uint32_t sortMode)
{
    m_field->SetSortMode(sortMode);
    if (m_list)
        m_list->SetSortMode(sortMode);
}

void CJComboBox::SetPartStyles(uint32_t fieldStyle, uint32_t listStyle)
{
    m_fieldStyle = fieldStyle;
    m_listStyle = listStyle;
    m_field->SetBevelStyle(fieldStyle);
    if (m_list)
        m_list->SetBevelStyle(listStyle);
}

void CJComboBox::SetOpenOnClick(bool on)
{
    m_openOnClick = on ? 1 : 0;
    m_field->SetFirstNoIndent(!on);
}

void CJComboBox::Open()
{
    if (m_list)
        return;
    CScreenWindow* screen = GetScreen();
    if (!screen)
        return;
    // Kept so a cancelled list can restore the field's choice.
    m_savedItem = m_field->GetCurrentItem();
    m_list = new CJDropDownList(this, m_field->GetSource(), m_field->GetFilter(), m_field->GetSortMode());
    m_list->SelectItem(m_savedItem, true);
    const int32_t rows = m_list->GetRowCount();
    // Flat lists show up to 20 rows; a tree list asks for rows plus 30, which caps at 20; at least
    // 1 row.
    const int32_t wanted = std::min(rows + (m_list->IsTreeMode() ? 30 : 0), 20);
    m_list->SetVisibleRows(std::max(wanted, 1));
    const int32_t visible = m_list->GetVisibleRows();
    // Centres the current row, clamped: 50 rows, 20 visible, current 45 gives 35, clamped to 30.
    const int32_t first = std::clamp(m_list->GetCurrentRow() - visible / 2, 0, std::max(rows - visible, 0));
    m_list->ShowRowsFrom(first);
    screen->AddChild(m_list, 0, nullptr, kDefaultSpacing, kDefaultSpacing, 0);
    const Rect& me = m_screenRect;
    int32_t top = me.y2;
    const int32_t h = m_list->GetHeight();
    // Opens below the combo if it fits; otherwise above, and if that passes the top, aligned to
    // the screen's bottom, e.g. screen 480, bottom 400, list 120 opens at top minus 120.
    if (top + h > screen->GetHeight()) {
        top = me.y1 - h;
        if (top < 0)
            top = screen->GetHeight() - h;
    }
    m_list->MoveTo(me.x1, top);
    screen->ActivateChild(m_list);
}

void CJComboBox::Close(bool keep)
{
    CJDropDownList* list = m_list;
    if (!list)
        return;
    // Cleared before any call on the list, so a Close or ListGone reached from inside those calls
    // finds nothing to close.
    m_list = nullptr;
    list->MarkClosing();
    list->Detach();
    // The list may be closing from inside its own handlers: it goes at the next update, and is
    // hidden until then.
    list->Show(false, false);
    list->RequestClose();
    if (!keep)
        m_field->SelectItem(m_savedItem, true);
}

void CJComboBox::ListGone(CJDropDownList* list)
{
    if (m_list == list)
        m_list = nullptr;
}

bool CJComboBox::OnMouseDown(int32_t button, const JPoint& point)
{
    // In open-on-click mode, pressing the field opens the list instead of going to the field.
    if (button == 0 && m_openOnClick && m_field->HitTest(point)) {
        Open();
        return true;
    }
    return CJWindow::OnMouseDown(button, point);
}

bool CJComboBox::OnMouseUp(int32_t button, const JPoint& point)
{
    const bool taken = CJWindow::OnMouseUp(button, point);
    // The drop button's click is read here at release, and its parent notification is ignored in
    // OnChildNotify.
    if (m_button->TakeClicked()) {
        Open();
        return true;
    }
    return taken;
}

bool CJComboBox::OnKeyDown(uint32_t key)
{
    if (m_list) {
        // While open, Enter closes keeping the choice and refocuses the field; other keys take the
        // base path.
        if (key == kKeyEnter) {
            Close(true);
            ActivateChild(m_field);
            return true;
        }
        return CJWindow::OnKeyDown(key);
    }
    switch (key) {
    case kKeyF4: Open(); return true;
    case kKeyUp:
    case kKeyDown:
        // The arrow key is passed on after opening, so the first press already moves the choice.
        Open();
        if (m_list)
            m_list->OnKeyDown(key);
        return true;
    case kKeyEnter:
        // Enter is reported to the parent only when m_notifyOnEnter is set.
        if (m_notifyOnEnter) {
            NotifyParent(0);
            return true;
        }
        return CJWindow::OnKeyDown(key);
    default: return CJWindow::OnKeyDown(key);
    }
}

void CJComboBox::OnChildNotify(CJWindow* child, int32_t code)
{
    if (child && child == static_cast<CJWindow*>(m_list)) {
        // Code 1 from the list copies its current item into the field silently; the list's other
        // codes are dropped.
        if (code == 1)
            m_field->SelectItem(m_list->GetCurrentItem(), true);
        return;
    }
    if (child == m_field) {
        // The field's notifications reach the parent as the combo's own.
        if (CJWindow* parent = GetParent())
            parent->OnChildNotify(this, code);
        return;
    }
    // The drop button's click is read with TakeClicked at the release.
    if (child == m_button && code == 0)
        return;
    CJWindow::OnChildNotify(child, code);
}

void CJComboBox::ActivateChild(CJWindow* child)
{
    // Whatever is activated, the field comes to the front and takes the focus.
    CJWindow::ActivateChild(m_field ? m_field : child);
}

void CJComboBox::SetText(const CRefString& text)
{
    if (m_field)
        m_field->SetText(text);
    else
        CJWindow::SetText(text);
}

const char* CJComboBox::GetText() const { return m_field ? m_field->GetText() : CJWindow::GetText(); }

void CJComboBox::SetRect(const Rect& rect)
{
    CJWindow::SetRect(rect);
    if (!m_field || !m_button)
        return;
    const int32_t w = GetWidth();
    const int32_t bw = m_button->GetWidth();
    m_button->MoveTo(w - bw, 0);
    // The field overlaps the button by one pixel and is resized only when wider than 4 and
    // changed, to its margins plus one row; the button takes the full height.
    const int32_t fieldWidth = w - bw + 1;
    if (fieldWidth > 4 && fieldWidth != m_field->GetWidth())
        m_field->SetSize(fieldWidth, 2 * m_field->GetMargin() + m_field->GetRowHeight());
    m_button->SetSize(bw, GetHeight());
}

CJChoiceBox::CJChoiceBox(CJWindow* themeSource, int32_t widthArgument) : CJComboBox(themeSource, widthArgument)
{
    // Also makes the field indent its first row, as SetOpenOnClick(true) clears its
    // first-no-indent setting.
    SetOpenOnClick(true);
}
