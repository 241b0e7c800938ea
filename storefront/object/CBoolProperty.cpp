// Boolean, flag-bit and point properties.
#include "storefront/object/CBoolProperty.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storefront/object/CObject.h"

namespace {

// memcpy reads the 32-bit word whatever the alignment of the field.
uint32_t WordAt(const void* value) {
    uint32_t w;
    std::memcpy(&w, value, sizeof w);
    return w;
}

void SetWord(void* value, uint32_t w) { std::memcpy(value, &w, sizeof w); }

struct Pair {
    int32_t x;
    int32_t y;
};

Pair PairAt(const void* value) {
    Pair p;
    std::memcpy(&p, value, sizeof p);
    return p;
}

void SetPair(void* value, Pair p) { std::memcpy(value, &p, sizeof p); }

// One decimal number after optional white space; false (out unchanged) when there are no digits.
bool ReadInt(const char* s, char** end, int32_t& out) {
    // strtoll skips leading white space. The result is clamped to the int32 range, so
    // "99999999999" gives INT32_MAX.
    const long long v = std::strtoll(s, end, 10);
    if (*end == s) return false;
    out = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    return true;
}

}  // namespace

// The default is stored as 0 or 1 whatever nonzero value is passed. The fourth argument is
// ignored.
CBoolProperty::CBoolProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t, uint32_t flags,
                             uint8_t defaultValue, Setter setter)
    : CValueProperty(declaredName, nullptr, offset, size, flags, static_cast<uint8_t>(defaultValue ? 1 : 0)),
      m_Setter(setter) {}

// The value is saved when always-save is on or the byte differs from the stored default.
bool CBoolProperty::ShouldSaveAt(const void* value) const { return m_SaveAlways || At(value) != m_Default; }

void CBoolProperty::ToText(const uint8_t& value, CRefString& out) const {
    out.Format("%u", static_cast<unsigned>(value));
}

// Any text whose integer is nonzero means on. With an owner and a setter, the setter is called and
// the value is not written here.
void CBoolProperty::FromText(CObject* owner, uint8_t& value, const CRefString& text, CObjectFileStream*) const {
    const bool on = text.ToInt() != 0;
    if (owner && m_Setter) (owner->*m_Setter)(on);
    else value = on ? 1 : 0;
}

// The value is the bits of m_Mask inside the 32-bit word at the offset. Every operation leaves the
// word's other bits as they were.
CFlagBitProperty::CFlagBitProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t, uint32_t mask,
                                   uint32_t flags, uint8_t defaultBit, Setter setter)
    : CProperty(declaredName, nullptr, offset, size, flags), m_DefaultBit(defaultBit ? 1 : 0), m_Mask(mask),
      m_Setter(setter) {}

void CFlagBitProperty::SetToDefaultAt(CObject*, void* value) const {
    SetWord(value, m_DefaultBit ? (WordAt(value) | m_Mask) : (WordAt(value) & ~m_Mask));
}

void CFlagBitProperty::CopyValueAt(CObject*, void* dst, const void* src) const {
    // Only whether any masked bit is set is copied. With mask 0x6 and a source word of 0x2, the
    // destination gets both 0x6 bits set.
    const bool on = (WordAt(src) & m_Mask) != 0;
    SetWord(dst, on ? (WordAt(dst) | m_Mask) : (WordAt(dst) & ~m_Mask));
}

bool CFlagBitProperty::ValuesEqualAt(const void* a, const void* b) const {
    return (WordAt(a) & m_Mask) == (WordAt(b) & m_Mask);
}

// Any set bit under the mask counts as on.
bool CFlagBitProperty::IsDefaultAt(const void* value) const {
    return ((WordAt(value) & m_Mask) != 0) == (m_DefaultBit != 0);
}

void CFlagBitProperty::ValueToTextAt(const void* value, CRefString& out) const {
    out = (WordAt(value) & m_Mask) ? "1" : "0";
}

void CFlagBitProperty::ValueFromTextAt(CObject* owner, void* value, const CRefString& text,
                                       CObjectFileStream*) const {
    const bool on = text.ToInt() != 0;
    if (owner && m_Setter) (owner->*m_Setter)(on);
    else SetWord(value, on ? (WordAt(value) | m_Mask) : (WordAt(value) & ~m_Mask));
}

// A null default pair gives the default (0, 0).
CPointProperty::CPointProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                               uint32_t flags, const int32_t* defaultPair, Setter setter)
    : CPointProperty(declaredName, offset, size, offsetAgain, flags, defaultPair ? defaultPair[0] : 0,
                     defaultPair ? defaultPair[1] : 0, setter) {}

CPointProperty::CPointProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t, uint32_t flags,
                               int32_t defaultX, int32_t defaultY, Setter setter)
    : CProperty(declaredName, nullptr, offset, size, flags), m_DefaultX(defaultX), m_DefaultY(defaultY),
      m_Setter(setter) {}

void CPointProperty::SetToDefaultAt(CObject*, void* value) const { SetPair(value, {m_DefaultX, m_DefaultY}); }

// With an owner and a setter, the setter receives the pair and dst is not written here.
void CPointProperty::CopyValueAt(CObject* owner, void* dst, const void* src) const {
    const Pair p = PairAt(src);
    if (owner && m_Setter) (owner->*m_Setter)(p.x, p.y);
    else SetPair(dst, p);
}

bool CPointProperty::IsDefaultAt(const void* value) const {
    const Pair p = PairAt(value);
    return p.x == m_DefaultX && p.y == m_DefaultY;
}

void CPointProperty::ValueToTextAt(const void* value, CRefString& out) const {
    const Pair p = PairAt(value);
    out.Format("%d,%d", p.x, p.y);
}

void CPointProperty::ValueFromTextAt(CObject*, void* value, const CRefString& text, CObjectFileStream*) const {
    // Components that the text does not give keep their values.
    // Read as the pattern "%d,%d" reads, with numbers saturated instead of overflowing.
    Pair p = PairAt(value);
    const char* s = text.c_str();
    char* end = nullptr;
    // y is read only when x was read and is followed directly by a comma. "3,4" gives (3, 4), "7"
    // changes only x, "3 ,4" changes only x, and "a,5" changes nothing.
    if (ReadInt(s, &end, p.x) && *end == ',') ReadInt(end + 1, &end, p.y);
    SetPair(value, p);
}
