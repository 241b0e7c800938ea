// Substituted control texts: the parts kept apart, composed whole or with long values cut.
#include "storefront/forms/SubstitutedText.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "storefront/forms/CFormControl.h"
#include "storefront/toolkit/window/CJWindow.h"

namespace {

// The library's texts are 8-bit, and its fonts wrap a wide text character by character rather than
// at word breaks, so the ellipsis is three full stops (as cut catalogue descriptions end) rather
// than the fonts' single-glyph U+2026.
const char* const kEllipsis = "...";

CRefString Slice(const CRefString& text, uint32_t start, uint32_t count)
{
    CRefString out;
    text.Mid(start, count, out);
    return out;
}

}  // namespace

void SubstitutedText::Apply(const CRefString& formText, const CRefString& token, const CRefString& value)
{
    if (!m_started) {
        m_started = true;
        m_formText = formText;
        m_parts.push_back({formText, false});
    }
    if (token.IsEmpty()) return;
    std::vector<Part> parts;
    for (Part& part : m_parts) {
        if (part.value) {
            part.text.ReplaceAll(token, value);
            parts.push_back(part);
            continue;
        }
        uint32_t from = 0;
        for (int32_t at = part.text.Find(token); at >= 0; at = part.text.Find(token, from)) {
            const uint32_t start = static_cast<uint32_t>(at);
            if (start > from) parts.push_back({Slice(part.text, from, start - from), false});
            parts.push_back({value, true});
            from = start + token.Length();
        }
        if (from < part.text.Length()) parts.push_back({Slice(part.text, from, part.text.Length() - from), false});
    }
    m_parts = std::move(parts);
}

bool SubstitutedText::HasValueAmongWords() const
{
    bool value = false, words = false;
    for (const Part& part : m_parts) {
        if (part.value) {
            value = true;
            continue;
        }
        // Blanks and the shortcut marks around a button's label are not words.
        for (uint32_t i = 0; i < part.text.Length() && !words; ++i) {
            const char16_t c = part.text.GetAt(i);
            words = c != u' ' && c != u'&' && c != u'\t' && c != u'\n';
        }
    }
    return value && words;
}

uint32_t SubstitutedText::LongestValue() const
{
    uint32_t longest = 0;
    for (const Part& part : m_parts)
        if (part.value) longest = std::max(longest, part.text.Length());
    return longest;
}

CRefString SubstitutedText::Compose(int32_t cap) const
{
    CRefString out;
    for (const Part& part : m_parts) {
        if (!part.value || cap < 0 || part.text.Length() <= static_cast<uint32_t>(cap)) {
            out.Append(part.text);
            continue;
        }
        CRefString kept = Slice(part.text, 0, static_cast<uint32_t>(cap));
        kept.TrimRight();
        out.Append(kept);
        out.Append(kEllipsis);
    }
    return out;
}

bool SubstitutedText::Matches(const CRefString& text) const
{
    // Exact, case included: CRefString's comparisons fold case.
    const CRefString whole = Compose(-1);
    if (whole.Length() != text.Length() || whole.IsWide() != text.IsWide()) return false;
    const size_t bytes = static_cast<size_t>(text.Length()) * (text.IsWide() ? 2u : 1u);
    return std::memcmp(whole.c_str(), text.c_str(), bytes) == 0;
}

int32_t RoomInParent(const CJWindow* widget, int32_t positionMethod, int32_t anchorX)
{
    const CJWindow* parent = widget ? widget->GetParent() : nullptr;
    if (!parent) return INT32_MAX;
    const int32_t width = parent->GetClientWidth();
    switch (positionMethod) {
    case kPositionTopRight:
        return std::max(anchorX, 0);
    case kPositionCenter:
    case kPositionTopCenter:
        return std::max(2 * std::min(anchorX, width - anchorX), 0);
    default:
        return std::max(width - anchorX, 0);
    }
}
