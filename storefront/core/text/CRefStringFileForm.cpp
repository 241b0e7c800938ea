// The file form of a text: plain 8-bit text where every character fits a byte, else the whole text
// as "UNICODE-HEX<" + four hex digits per UTF-16 unit (low byte first) + ">". A literal marker in
// 8-bit text is itself written in hex form, so that reading the file gives back the exact text.
#include <cstring>

#include "storefront/core/text/CRefString.h"
#include "storefront/core/text/RefStringBlock.h"

namespace {

constexpr char kMarker[] = "UNICODE-HEX<";
constexpr uint32_t kMarkerLength = sizeof kMarker - 1;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexUnit(CRefString& out, char16_t unit) {
    const char digits[4] = {kHexDigits[(unit >> 4) & 15], kHexDigits[unit & 15], kHexDigits[(unit >> 12) & 15],
                            kHexDigits[(unit >> 8) & 15]};
    out.AppendN(digits, 4);
}

void AppendHexForm(CRefString& out, const CRefString& text, uint32_t from, uint32_t count) {
    out.Append(kMarker);
    for (uint32_t i = 0; i < count; ++i) AppendHexUnit(out, text.GetAt(from + i));
    out += '>';
}

int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// 8-bit text in which every literal marker is replaced by its own hex form.
void EscapeMarkers(const CRefString& text, CRefString& out) {
    const CRefString marker(kMarker);
    uint32_t pos = 0;
    out.Empty();
    for (;;) {
        const int32_t at = text.Find(kMarker, pos);
        if (at < 0) break;
        CRefString segment;
        text.Mid(pos, static_cast<uint32_t>(at) - pos, segment);
        out.Append(segment);
        AppendHexForm(out, marker, 0, kMarkerLength);
        pos = static_cast<uint32_t>(at) + kMarkerLength;
    }
    CRefString rest;
    text.Mid(pos, rest);
    out.Append(rest);
}

}  // namespace

void CRefString::EncodeForFile(CRefString& out) const {
    CRefString narrow(*this);
    if (IsWide()) {
        const uint32_t n = Length();
        bool fits = true;
        for (uint32_t i = 0; i < n && fits; ++i) fits = m_block->Units()[i] < 256;
        if (!fits) {
            CRefString hex;
            AppendHexForm(hex, *this, 0, n);
            out = hex;
            return;
        }
        narrow.Narrow();
    }
    if (narrow.Find(kMarker) < 0) {
        out = narrow;
        return;
    }
    CRefString escaped;
    EscapeMarkers(narrow, escaped);
    out = escaped;
}

void CRefString::DecodeFromFile() {
    if (IsWide()) return;
    bool decoded = false;
    uint32_t pos = 0;
    for (;;) {
        const int32_t at = Find(kMarker, pos);
        if (at < 0) break;
        const uint32_t digitsFrom = static_cast<uint32_t>(at) + kMarkerLength;
        const int32_t close = digitsFrom < Length() ? Find(char16_t('>'), digitsFrom, true) : -1;
        if (close < 0) break;  // an unclosed marker stays in the text as it is
        const uint32_t digitCount = static_cast<uint32_t>(close) - digitsFrom;
        const uint32_t unitCount = digitCount / 4;  // an odd last digit and an odd last byte drop out
        CRefString units;
        if (unitCount) {
            units.AppendRepeated(0x100, unitCount);  // wide, sized exactly
            for (uint32_t u = 0; u < unitCount; ++u) {
                const uint32_t d = digitsFrom + u * 4;
                const int lo = HexValue(GetAt(d)) * 16 + HexValue(GetAt(d + 1));
                const int hi = HexValue(GetAt(d + 2)) * 16 + HexValue(GetAt(d + 3));
                units.m_block->Units()[u] = static_cast<char16_t>(lo | (hi << 8));
            }
        }
        CRefString before, after, result;
        Mid(0, static_cast<uint32_t>(at), before);
        Mid(static_cast<uint32_t>(close) + 1, after);
        result.Widen();
        result.Append(before);
        result.Append(units);
        result.Append(after);
        if (result.IsEmpty()) result.Empty();
        Assign(result);
        decoded = true;
        // Decoded characters are text, never read again as a marker.
        pos = static_cast<uint32_t>(at) + unitCount;
    }
    if (!decoded || !IsWide()) return;
    const uint32_t n = Length();
    for (uint32_t i = 0; i < n; ++i)
        if (m_block->Units()[i] > 255) return;
    Narrow();  // what came back fits 8-bit text, as it was before it was written
}
