// Finding rows by typed text: the type-ahead search and its next match.
#include "storefront/toolkit/controls/CJListBox.h"

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/controls/ListBoxFields.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

using listbox::kTypeAheadMs;

bool ContainsNoCase(const CRefString& text, const CRefString& needle, int32_t& at)
{
    at = text.FindNoCase(needle);
    return at >= 0;
}

}  // namespace

bool CJListBox::TypeAhead(uint32_t c)
{
    // Only printable ASCII and backspace take part. Any other key clears the typed text and is
    // left unconsumed.
    if ((c < 32 || c >= 127) && c != kKeyBackspace) {
        m_typeAhead.Empty();
        return false;
    }
    const uint32_t now = ToolkitNow();
    // A pause longer than kTypeAheadMs starts a fresh search.
    if (now - m_lastTypedTick > kTypeAheadMs)
        m_typeAhead.Empty();
    m_lastTypedTick = now;
    // Backspace only shortens the typed text. It does not search again.
    if (c == kKeyBackspace) {
        if (m_typeAhead.IsEmpty())
            return false;
        m_typeAhead.Delete(m_typeAhead.Length() - 1, 1);
        return true;
    }
    m_typeAhead += static_cast<char>(c);
    const uint32_t n = m_typeAhead.Length();
    CRefString text;
    // Search order: first a prefix match among rows without children, then a case-insensitive
    // substring match among those rows, then among all rows, and last among the source list's item
    // names, selected by index.
    for (int32_t i = 0; i < GetRowCount(); ++i) {
        if (m_rows[static_cast<size_t>(i)].hasChildren)
            continue;
        GetRowText(text, i);
        if (text.Length() >= n && text.CompareN(m_typeAhead, n) == 0 && IsSelectable(i)) {
            SetCurrentRow(i, false);
            m_matchPosition = 0;
            return true;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < GetRowCount(); ++i) {
            if (pass == 0 && m_rows[static_cast<size_t>(i)].hasChildren)
                continue;
            GetRowText(text, i);
            int32_t at;
            if (ContainsNoCase(text, m_typeAhead, at) && IsSelectable(i)) {
                SetCurrentRow(i, false);
                m_matchPosition = at;
                return true;
            }
        }
    }
    if (CNamedList* list = m_source ? m_source->GetSourceList() : nullptr) {
        for (uint32_t i = 0; i < list->GetCount(); ++i) {
            list->GetItemNameString(text, i);
            int32_t at;
            if (ContainsNoCase(text, m_typeAhead, at)) {
                SelectItem(static_cast<ItemHandle>(i), false);
                m_matchPosition = at;
                return true;
            }
        }
    }
    // With no match, the last character is removed, so the typed text stays something that
    // matched. A beep plays if enabled, and the key is still consumed.
    m_typeAhead.Delete(m_typeAhead.Length() - 1, 1);
    if (m_beep)
        BroadcastMessage(GetMessageListeners(), CPlaySoundMessage(CRefString("Player Error.wav")));
    return true;
}

void CJListBox::NextTypeAheadMatch()
{
    // The next match after the current row, wrapping once.
    const int32_t count = GetRowCount();
    CRefString text;
    for (int32_t k = 1; k <= count; ++k) {
        // Adding count keeps the index non-negative: with no current row (-1), k = 1 gives row 0.
        // With count 5 and current 3, rows 4, 0, 1, 2 and 3 are visited. With count 0 nothing
        // runs.
        const int32_t i = (m_currentRow + k + count) % count;
        GetRowText(text, i);
        int32_t at;
        if (ContainsNoCase(text, m_typeAhead, at) && IsSelectable(i)) {
            SetCurrentRow(i, false);
            m_matchPosition = at;
            break;
        }
    }
}
