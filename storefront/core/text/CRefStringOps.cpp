// Search, comparison, replacement, trimming and substrings of CRefString.
#include <cstring>

#include "storefront/core/text/CRefString.h"
#include "storefront/core/text/RefStringBlock.h"

using refstring_detail::FoldLower;
using refstring_detail::FoldUpper;
using refstring_detail::IsSpaceChar;

namespace {

enum class Fold { None, Lower, Upper };

char16_t Folded(char16_t c, Fold f) {
    if (f == Fold::Lower) return FoldLower(c);
    if (f == Fold::Upper) return FoldUpper(c);
    return c;
}

// Character sources for the comparison loop: a string of either width, or 8-bit text.
struct Chars {
    const CRefString* str = nullptr;
    const char* text = "";
    // Without a string, bytes are zero-extended, so 8-bit text above 127 compares as 128 to 255.
    char16_t At(uint32_t i) const { return str ? str->GetAt(i) : static_cast<uint8_t>(text[i]); }
    bool Wide() const { return str && str->IsWide(); }
};

// Answers the difference of the first differing folded units, or 0 when both end together or the
// first limit units match. A shorter text meets its terminator against a character: "ab" against
// "abc" gives 0 - 'c' = -99.
int CompareChars(const Chars& a, const Chars& b, Fold fold, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i) {
        const char16_t ca = Folded(a.At(i), fold);
        const char16_t cb = Folded(b.At(i), fold);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) return 0;
    }
    return 0;
}

// Narrow pairs fold to lower case, while a pair with a wide side folds to upper case, which orders
// the characters between 'Z' and 'a' differently: '_' (95) sorts before 'a' under lower folding
// but after 'A' (65) under upper folding.
Fold NoCaseFold(const Chars& a, const Chars& b) { return (a.Wide() || b.Wide()) ? Fold::Upper : Fold::Lower; }

}  // namespace

// ---- search ----

int32_t CRefString::Find(char16_t ch, uint32_t start, bool forward) const {
    const uint32_t len = Length();
    if (start >= len) return -1;
    if (forward) {
        for (uint32_t i = start; i < len; ++i)
            if (m_block->At(i) == ch) return static_cast<int32_t>(i);
        return -1;
    }
    // The backward search checks start itself and then each index down to 0; decrementing inside
    // the condition lets i reach 0 without wrapping.
    for (uint32_t i = start + 1; i-- > 0;)
        if (m_block->At(i) == ch) return static_cast<int32_t>(i);
    return -1;
}

namespace {

// Tries every position from start at which the whole needle still fits before the end. An empty
// needle matches at start, but a start at or past the end answers -1 even then. Case folding
// covers ASCII letters only.
template <typename NeedleAt>
int32_t FindIn(const CRefString& hay, uint32_t start, uint32_t needleLen, NeedleAt needleAt, bool noCase) {
    const uint32_t len = hay.Length();
    if (start >= len) return -1;
    if (needleLen == 0) return static_cast<int32_t>(start);
    if (needleLen > len) return -1;
    for (uint32_t i = start; i + needleLen <= len; ++i) {
        uint32_t k = 0;
        for (; k < needleLen; ++k) {
            char16_t a = hay.GetAt(i + k);
            char16_t b = needleAt(k);
            if (noCase) {
                a = FoldUpper(a);
                b = FoldUpper(b);
            }
            if (a != b) break;
        }
        if (k == needleLen) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

int32_t CRefString::Find(const CRefString& needle, uint32_t start) const {
    return FindIn(*this, start, needle.Length(), [&](uint32_t k) { return needle.GetAt(k); }, false);
}

int32_t CRefString::Find(const char* needle, uint32_t start) const {
    const char* n = needle ? needle : "";
    return FindIn(*this, start, static_cast<uint32_t>(std::strlen(n)),
                  [n](uint32_t k) { return static_cast<char16_t>(static_cast<uint8_t>(n[k])); }, false);
}

int32_t CRefString::FindNoCase(const CRefString& needle, uint32_t start) const {
    return FindIn(*this, start, needle.Length(), [&](uint32_t k) { return needle.GetAt(k); }, true);
}

// Counts each '\n' from start and adds one, so "" gives 1 and "a\nb\n" gives 3.
uint32_t CRefString::CountLines(uint32_t start) const {
    const uint32_t len = Length();
    uint32_t lines = 1;
    for (uint32_t i = start; i < len; ++i)
        if (m_block->At(i) == '\n') ++lines;
    return lines;
}

// ---- comparison ----

int CRefString::Compare(const CRefString& other) const {
    // With UINT32_MAX as the limit, only the terminators end the comparison.
    return CompareChars(Chars{this}, Chars{&other}, Fold::None, UINT32_MAX);
}

int CRefString::Compare(const char* text) const {
    return CompareChars(Chars{this}, Chars{nullptr, text ? text : ""}, Fold::None, UINT32_MAX);
}

int CRefString::CompareNoCase(const CRefString& other) const {
    const Chars a{this}, b{&other};
    return CompareChars(a, b, NoCaseFold(a, b), UINT32_MAX);
}

int CRefString::CompareNoCase(const char* text) const {
    const Chars a{this}, b{nullptr, text ? text : ""};
    return CompareChars(a, b, NoCaseFold(a, b), UINT32_MAX);
}

// Unlike Compare, this folds to upper case, so the first n units are compared ignoring ASCII case;
// RemovePrefixNoCase depends on that.
int CRefString::CompareN(const CRefString& other, uint32_t n) const {
    return CompareChars(Chars{this}, Chars{&other}, Fold::Upper, n);
}

// ---- replacement, deletion, insertion ----

void CRefString::ReplaceRange(uint32_t at, uint32_t count, const CRefString& with) {
    // Builds the result in separate strings and assigns only at the end, so with may be this
    // string itself. An at past the end keeps the whole string and appends with.
    CRefString result, after;
    Mid(0, at, result);
    Mid(at + count, after);
    result.Append(with);
    result.Append(after);
    Assign(result);
}

bool CRefString::ReplaceFirst(const char* oldText, const char* newText, uint32_t start) {
    return ReplaceFirst(CRefString(oldText), CRefString(newText), start);
}

bool CRefString::ReplaceFirst(const char* oldText, const CRefString& newText, uint32_t start) {
    return ReplaceFirst(CRefString(oldText), newText, start);
}

bool CRefString::ReplaceFirst(const CRefString& oldText, const CRefString& newText, uint32_t start) {
    const int32_t at = Find(oldText, start);
    if (at < 0) return false;
    const CRefString keep(newText);  // newText may be this string
    ReplaceRange(static_cast<uint32_t>(at), oldText.Length(), keep);
    return true;
}

int32_t CRefString::ReplaceAll(const char* oldText, const CRefString& newText, uint32_t start) {
    return ReplaceAll(CRefString(oldText), newText, start);
}

int32_t CRefString::ReplaceAll(const CRefString& oldText, const CRefString& newText, uint32_t start) {
    const CRefString from(oldText), to(newText);  // either may be this string
    const uint32_t fromLen = from.Length();
    // An empty pattern answers 0: Find would match it at every position and the loop would never
    // end.
    if (fromLen == 0) return 0;
    const uint32_t toLen = to.Length();
    int32_t count = 0;
    uint32_t pos = start;
    for (;;) {
        const int32_t at = Find(from, pos);
        if (at < 0) break;
        ReplaceRange(static_cast<uint32_t>(at), fromLen, to);
        // Replacing "a" by "aa" in "aa" yields "aaaa" with a count of 2, because each new search
        // resumes after the text just inserted.
        pos = static_cast<uint32_t>(at) + toLen;  // inserted text is never searched again
        ++count;
    }
    return count;
}

void CRefString::Delete(uint32_t start, uint32_t count) {
    const uint32_t len = Length();
    if (count == 0 || start >= len) return;
    // Clamps the count to what remains: length 5, start 3 and count 10 delete 2 characters.
    if (count > len - start) count = len - start;
    ReplaceRange(start, count, CRefString());
}

void CRefString::Insert(const char* text, uint32_t index) {
    if (!text || !*text) return;
    const uint32_t len = Length();
    // An index past the end appends the text.
    ReplaceRange(index > len ? len : index, 0, CRefString(text));
}

void CRefString::ReplaceChar(char from, char to) {
    // Only narrow strings are changed; returning early when the character is absent avoids
    // MakeUnique and every write.
    if (IsWide() || Find(static_cast<char16_t>(static_cast<uint8_t>(from))) < 0) return;
    MakeUnique();
    for (char* p = m_block->Bytes(); *p; ++p)
        if (*p == from) *p = to;
}

// ---- trimming and filtering ----

void CRefString::TrimRight() {
    uint32_t len = Length();
    const uint32_t full = len;
    while (len > 0 && IsSpaceChar(m_block->At(len - 1))) --len;
    // Length is found by scanning for the terminator, so writing 0 after the last kept character
    // shortens the string in place; an all-blank string is emptied instead.
    if (len == full) return;
    if (len == 0) {
        Empty();
        return;
    }
    MakeUnique();
    m_block->Put(len, 0);
}

void CRefString::TrimLeft() {
    const uint32_t len = Length();
    uint32_t skip = 0;
    while (skip < len && IsSpaceChar(m_block->At(skip))) ++skip;
    // The kept part starts later in the block, so it is copied out with Mid rather than shortened
    // in place.
    if (skip == 0) return;
    CRefString rest;
    Mid(skip, rest);
    Assign(rest);
}

void CRefString::KeepChars(const char* set) {
    const char* keep = set ? set : "";
    const uint32_t len = Length();
    CRefString result;
    // The result is always narrow and is sized for keeping every character; units of 256 and above
    // are dropped because the set is 8-bit text.
    char* out = len ? result.PrepareBuffer(len) : nullptr;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < len; ++i) {
        const char16_t c = m_block->At(i);
        if (c < 256 && std::strchr(keep, static_cast<char>(c))) out[kept++] = static_cast<char>(c);
    }
    // When nothing is kept, the buffer is never released and the string is emptied.
    if (kept == 0) {
        Empty();
        return;
    }
    result.ReleaseBuffer(static_cast<int32_t>(kept));
    Assign(result);
}

void CRefString::RemovePrefixNoCase(const CRefString& prefix) {
    const uint32_t n = prefix.Length();
    // An empty prefix, or one longer than the string, leaves the string unchanged.
    if (n == 0 || n > Length()) return;
    if (CompareN(prefix, n) != 0) return;
    CRefString rest;
    Mid(n, rest);
    Assign(rest);
}

bool CRefString::RemoveSuffixNoCase(const char* suffix) { return RemoveSuffixNoCase(CRefString(suffix)); }

bool CRefString::RemoveSuffixNoCase(const CRefString& suffix) {
    const uint32_t n = suffix.Length();
    const uint32_t len = Length();
    if (n == 0 || n > len) return false;
    // Compares the last n units ignoring ASCII case; a match of the whole string empties it, and
    // otherwise a terminator at len - n cuts the suffix off.
    for (uint32_t i = 0; i < n; ++i)
        if (FoldUpper(m_block->At(len - n + i)) != FoldUpper(suffix.GetAt(i))) return false;
    if (n == len) {
        Empty();
        return true;
    }
    MakeUnique();
    m_block->Put(len - n, 0);
    return true;
}

// ---- substrings ----

void CRefString::Mid(uint32_t start, CRefString& out) const {
    Mid(start, UINT32_MAX, out);
}

void CRefString::Mid(uint32_t start, uint32_t count, CRefString& out) const {
    const uint32_t len = Length();
    // A start at or past the end, or a zero count, gives an empty out.
    if (start >= len || count == 0) {
        out.Empty();
        return;
    }
    if (count > len - start) count = len - start;
    // The whole string is handed over with Assign rather than copied unit by unit.
    if (start == 0 && count == len) {
        out.Assign(*this);
        return;
    }
    const bool wide = IsWide();
    // Block capacity is counted in bytes and excludes one terminator byte, so a wide copy of 3
    // units asks for 7 bytes and gets 8: three units plus a 2-byte terminator. The copy keeps the
    // source's width.
    Block* b = NewBlock(wide ? count * 2 + 1 : count, wide);
    for (uint32_t i = 0; i < count; ++i) b->Put(i, m_block->At(start + i));
    b->Put(count, 0);
    out.Adopt(b);
}
