// The edit box: keys and filters, caret and selection, clipboard commands and drawing.
#include "storefront/toolkit/controls/CJEditBox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "storefront/core/os/ClipboardBuffer.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

// Shared by every edit box in the program and flipped by the Insert key. When false, a typed
// character replaces the one under the caret, and the caret is drawn as a block over that
// character instead of a one-pixel line.
bool g_insertMode = true;

// Reads the global key state table rather than the key event, so either Shift key counts even
// during mouse drags.
bool ShiftDown()
{
    const KeyStateTable& keys = GetKeyStateTable();
    return keys.IsKeyDown(kScanLeftShift) || keys.IsKeyDown(kScanRightShift);
}

}  // namespace

bool CJEditBox::IsInsertMode() { return g_insertMode; }
void CJEditBox::SetInsertMode(bool on) { g_insertMode = on; }

CJEditBox::CJEditBox(CJWindow* themeSource, const char* text) : CJWindow(themeSource, nullptr)
{
    m_textHasShortcut = 0;
    m_editable = 1;
    m_clipboardAllowed = 1;
    m_focusable = 1;
    m_outlined = 1;
    const CRefString initial(text ? text : "");
    CJWindow::SetText(initial);
    // A zero width is sized from the text. An empty text gets the width of twelve X's; otherwise
    // the box gets the text width plus spacing, one pixel and four X's of room.
    if (GetWidth() == 0) {
        const int32_t width = initial.IsEmpty()
                                  ? FontTextWidth(m_font, CRefString("XXXXXXXXXXXX"))
                                  : FontTextWidth(m_font, initial) + m_controlSpacing + 1 +
                                        FontTextWidth(m_font, CRefString("XXXX"));
        SetSize(width, GetHeight());
    }
    SetHeight(FontLineHeight(m_font) + 2 * m_controlSpacing + 2);
    // The box starts with the caret at the end of the text and no selection.
    m_caret = m_anchor = m_selectionEnd = m_text.Length();
    m_scroll = 0;
    m_numbersOnly = 0;
    m_upperCase = 0;
    m_bevelStyle = 0;
}

// Every mode leaves the caret and selection end equal. Mode 2 leaves the anchor alone, so the
// selection runs from the anchor to the new index. For example, with anchor 3 and caret 5,
// Shift+Right gives a selection of 3..6.
void CJEditBox::SetCaret(uint32_t index, int32_t mode)
{
    index = std::min(index, m_text.Length());
    if (mode == 0 && ShiftDown())
        mode = 2;
    if (mode == 2) {
        m_caret = m_selectionEnd = index;
        return;
    }
    m_caret = m_anchor = m_selectionEnd = index;
}

// Leaves the whole new text selected, with the anchor at 0 and the caret at the end. A change
// refused through ChangeCheck therefore comes back fully selected.
void CJEditBox::SetText(const CRefString& text)
{
    m_scroll = 0;
    CJWindow::SetText(text);
    m_caret = m_selectionEnd = m_text.Length();
    m_anchor = 0;
}

void CJEditBox::SetFocus(bool on)
{
    // Selects all only on the change from unfocused to focused, not on repeated focus calls.
    if (on && !m_focus) {
        m_caret = m_selectionEnd = m_text.Length();
        m_anchor = 0;
    }
    CJWindow::SetFocus(on);
}

bool CJEditBox::IsValueAcceptable(const CRefString& text)
{
    // A range of 0..0 turns the check off. Empty text always passes, so the field can be cleared.
    if ((m_minimum == 0.0f && m_maximum == 0.0f) || text.IsEmpty())
        return true;
    // strtof reads only a leading number and gives 0 when there is none. With a range of 5..10,
    // typing "1" into an empty box gives 1 and is refused, and so is a lone "-".
    const float value = std::strtof(text.c_str(), nullptr);
    if (value >= m_minimum && value <= m_maximum)
        return true;
    Refuse();
    return false;
}

void CJEditBox::Refuse()
{
    BroadcastMessage(GetMessageListeners(), CPlaySoundMessage(CRefString("Player Error.wav")));
}

void CJEditBox::ChangeCheck(const CRefString& former)
{
    // A refused text is put back whole through SetText. An accepted one notifies the parent with
    // code 1.
    if (!IsValueAcceptable(m_text))
        SetText(former);
    else
        NotifyParent(1);
}

void CJEditBox::RemoveSelection()
{
    // The anchor may lie on either side of the selection end, so the range is ordered first. All
    // three indices then collapse to its start.
    const uint32_t a = std::min(m_anchor, m_selectionEnd);
    const uint32_t b = std::max(m_anchor, m_selectionEnd);
    m_text.Delete(a, b - a);
    m_caret = m_anchor = m_selectionEnd = a;
}

bool CJEditBox::OnKeyDown(uint32_t key)
{
    // The whole text is kept, however long, so that a refused change restores all of it.
    const CRefString former = m_text;
    const uint32_t length = m_text.Length();
    switch (key) {
    // Key code 1 selects everything: it collapses at 0, then extends to the end.
    case 1:
        SetCaret(0, 1);
        SetCaret(length, 2);
        return true;
    case kKeyHome: SetCaret(0, 0); return true;
    case kKeyEnd: SetCaret(length, 0); return true;
    case kKeyLeft:
        if (m_caret > 0)
            SetCaret(m_caret - 1, 0);
        return true;
    case kKeyRight:
        if (m_caret < length)
            SetCaret(m_caret + 1, 0);
        return true;
    // Page keys move 20 characters. Page Down past the end is clamped by SetCaret.
    case kKeyPageUp: SetCaret(m_caret > 20 ? m_caret - 20 : 0, 0); return true;
    case kKeyPageDown: SetCaret(m_caret + 20, 0); return true;
    case kKeyBackspace:
        // With no selection, the caret first steps back one with the selection collapsed. Delete
        // then removes the character that was before the original caret.
        if (m_caret == 0 && !HasSelection())
            return true;
        if (!HasSelection())
            SetCaret(m_caret - 1, 1);
        Delete(true);
        ChangeCheck(former);
        return true;
    case kKeyDelete:
        Delete(true);
        ChangeCheck(former);
        return true;
    case kKeyInsert: {
        const KeyStateTable& keys = GetKeyStateTable();
        if (ShiftDown())
            return !m_editable;
        // Ctrl+Insert is left unhandled for other handlers. Plain Insert toggles the mode for all
        // boxes at once.
        if (keys.IsKeyDown(kScanLeftCtrl) || keys.IsKeyDown(kScanRightCtrl))
            return false;
        g_insertMode = !g_insertMode;
        return true;
    }
    default: break;
    }
    // Other control codes below 32 are passed back as unhandled.
    if (key < 32)
        return false;
    if (!m_editable)
        return true;
    // Only the low byte of the key becomes the character.
    char c = static_cast<char>(key & 0xFF);
    if (m_upperCase && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    // The refused set is checked after upper-casing, so in an upper-case box a refused 'A' also
    // blocks 'a'.
    const bool refused = m_refused.Find(static_cast<char16_t>(static_cast<uint8_t>(c))) >= 0;
    // Numbers-only accepts '.' and '-' at any position. A text that parses badly is left to the
    // range check.
    const bool notNumber = m_numbersOnly && !(c == '.' || c == '-' || (c >= '0' && c <= '9'));
    if (refused || notNumber) {
        Refuse();
        return false;
    }
    const char one[2] = {c, 0};
    // A selection is replaced by the character. Overwrite changes one character in place without
    // changing the length. Otherwise insertion stops at the maximum length, where 0 means no
    // limit. A full box sounds the error but still reports the key as handled.
    if (HasSelection()) {
        RemoveSelection();
        m_text.Insert(one, m_caret);
    } else if (!g_insertMode && m_caret < length) {
        m_text.SetAt(m_caret, static_cast<char16_t>(static_cast<uint8_t>(c)));
    } else if (m_maximumLength == 0 || length < m_maximumLength) {
        m_text.Insert(one, m_caret);
    } else {
        Refuse();
        return true;
    }
    SetCaret(m_caret + 1, 1);
    ChangeCheck(former);
    return true;
}

uint32_t CJEditBox::IndexAt(int32_t x) const
{
    // Points outside the box give index 0. Otherwise the result is the last index whose prefix
    // width, less 2, is under x plus scroll. With prefix widths 0, 7 and 14, x=10 and no scroll,
    // this gives 1.
    if (x < 0 || x >= GetWidth())
        return 0;
    const int32_t target = x + m_scroll;
    uint32_t best = 0;
    for (uint32_t n = 0; n <= m_text.Length(); ++n)
        if (FontTextWidth(m_font, m_text, static_cast<int32_t>(n)) - 2 < target)
            best = n;
    return best;
}

bool CJEditBox::OnMouseDrag(const JPoint& point, const JPoint&, uint32_t buttons, CSequence*&)
{
    if (!(buttons & 1))
        return false;
    // The screen x is made box-relative before IndexAt.
    const uint32_t index = IndexAt(point.x - m_screenRect.x1);
    // The press places the caret; moves with the button captured extend the selection.
    SetCaret(index, (m_capturedButtons & 1) ? 2 : 0);
    return true;
}

bool CJEditBox::Copy(bool perform)
{
    // With perform false, the method only reports whether a copy is possible.
    if (!m_clipboardAllowed || !HasSelection())
        return false;
    if (perform) {
        const uint32_t a = std::min(m_anchor, m_selectionEnd);
        const uint32_t b = std::max(m_anchor, m_selectionEnd);
        CRefString part;
        m_text.Mid(a, b - a, part);
        PutTextOnClipboard(part.c_str(), part.Length());
    }
    return true;
}

bool CJEditBox::Delete(bool perform)
{
    // The query answers true only for an editable box with a selection or a character after the
    // caret. A performed delete returns true even when nothing changed.
    if (!perform)
        return m_editable && (HasSelection() || m_caret < m_text.Length());
    if (HasSelection()) {
        if (m_editable) {
            RemoveSelection();
            NotifyParent(1);
        }
    } else if (m_caret < m_text.Length() && m_editable) {
        m_text.Delete(m_caret, 1);
        NotifyParent(1);
    }
    return true;
}

bool CJEditBox::Cut(bool perform)
{
    // Cut is offered whenever Copy is. On a read-only box it copies, and the Delete call leaves
    // the text as it is.
    if (!Copy(false))
        return false;
    if (perform) {
        Copy(true);
        Delete(true);
    }
    return true;
}

bool CJEditBox::Paste(bool perform)
{
    if (!m_clipboardAllowed)
        return false;
    CClipboardTextHolder& holder = GetClipboardTextHolder();
    // The clipboard is read even for a query, since availability depends on its holding non-empty
    // text.
    FetchClipboardText(holder);
    if (!holder.m_Text || !holder.m_Text[0])
        return false;
    if (perform) {
        const CRefString text(holder.m_Text);
        if (HasSelection())
            Delete(true);
        // Every character goes through the filters as if typed.
        for (uint32_t i = 0; i < text.Length(); ++i)
            OnKeyDown(text.ByteAt(i));
    }
    return true;
}

void CJEditBox::AdjustScroll()
{
    // The caret's right edge is one pixel past its x, or the end of the overwritten character.
    const int32_t innerWidth = GetClientWidth() - 2;
    const int32_t caretX = FontTextWidth(m_font, m_text, static_cast<int32_t>(m_caret));
    int32_t caretRight = caretX + 1;
    if (!g_insertMode && m_caret < m_text.Length()) {
        CRefString one;
        m_text.Mid(m_caret, 1, one);
        caretRight = caretX + FontTextWidth(m_font, one);
    }
    const int32_t far = std::max(caretRight, FontTextWidth(m_font, m_text));
    // Once text shrinks, a scrolled box scrolls back until the far end meets the right edge. The
    // caret's left edge is then kept visible, then its right edge. With an inner width of 100, a
    // caret right edge of 130 and scroll 0, the scroll becomes 31.
    if (m_scroll > 0 && far - m_scroll < innerWidth)
        m_scroll = std::max(far - innerWidth, 0);
    if (caretX < m_scroll)
        m_scroll = caretX;
    if (caretRight - m_scroll >= innerWidth)
        m_scroll = caretRight - innerWidth + 1;
}

void CJEditBox::Draw(CFrameInterface& target)
{
    // For a disabled box, the two blit alpha scopes are active for the whole draw. They end when
    // the optionals are destroyed on return.
    std::optional<ScopedBlitAlpha> mask;
    std::optional<ScopedBlitAlpha> bias;
    if (!IsEnabledHere()) {
        mask.emplace("Transparent Mask", 0.4f);
        bias.emplace("Blend Black Bias", 0.6f);
    }
    DrawBevel(m_font, target, Rect{0, 0, m_contentWidth, m_contentHeight}, static_cast<int32_t>(m_bevelStyle), 15, 0);
    const Rect inner{1, 1, GetClientWidth() - 1, GetClientHeight() - 1};
    // Scroll follows the caret only while focused, so an unfocused box keeps its last scroll.
    if (m_focus)
        AdjustScroll();
    if (m_focus && HasSelection()) {
        const uint32_t a = std::min(m_anchor, m_selectionEnd);
        const uint32_t b = std::max(m_anchor, m_selectionEnd);
        const int32_t x1 = inner.x1 - m_scroll + FontTextWidth(m_font, m_text, static_cast<int32_t>(a));
        const int32_t x2 = inner.x1 - m_scroll + FontTextWidth(m_font, m_text, static_cast<int32_t>(b));
        // The selection fill is clipped horizontally to the inner rectangle.
        Rect selection{std::max(x1, inner.x1), inner.y1, std::min(x2, inner.x2), inner.y2};
        CColour colour = m_colours[4];
        if (!selection.IsEmpty())
            target.FillRect(selection, colour);
    }
    FontDrawText(m_font, target, inner.x1 - m_scroll, inner.y1 + m_controlSpacing, m_text, 0);
    // The caret blinks 256 ms on, 256 ms off.
    if (m_focus && (ToolkitNow() & 0x100)) {
        CColour colour = m_colours[2];
        const int32_t x = inner.x1 - m_scroll + FontTextWidth(m_font, m_text, static_cast<int32_t>(m_caret));
        // In overwrite mode, the caret is a block the width of the character under it.
        if (!g_insertMode && m_caret < m_text.Length()) {
            CRefString one;
            m_text.Mid(m_caret, 1, one);
            target.FillRect(Rect{x, inner.y1, x + FontTextWidth(m_font, one), inner.y2}, colour);
        } else {
            target.FillRect(Rect{x, inner.y1, x + 1, inner.y2}, colour);
        }
    }
    CJWindow::Draw(target);
}
