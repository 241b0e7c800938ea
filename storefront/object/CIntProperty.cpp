// Integer and named-integer properties.
#include "storefront/object/CIntProperty.h"

#include <cstdint>
#include <cstdlib>

#include "storefront/object/CObject.h"
#include "storefront/object/CValueConverter.h"

namespace {

int32_t& IntAt(void* value) { return *static_cast<int32_t*>(value); }

// The decimal prefix of a text as a 32-bit word: the unsigned form that named integers write
// ("4294967295") reads back to the same word; numbers beyond 32 bits saturate.
int32_t WordFromText(const CRefString& text) {
    // Worked: 4294967295 fits in 32 unsigned bits and becomes -1; 9999999999 saturates and also
    // becomes -1; -3000000000 becomes INT32_MIN; text with no leading digits gives 0.
    const char* s = text.c_str();
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s) return 0;
    if (v < INT32_MIN) return INT32_MIN;
    if (v > static_cast<long long>(UINT32_MAX)) return static_cast<int32_t>(UINT32_MAX);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// One converter serves every integer and named-integer property, built on first use.
const CValueConverter* IntConverter() {
    static const CIntValueConverter converter;
    return &converter;
}

}  // namespace

CIntProperty::CIntProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                           uint32_t flags, int32_t defaultValue, Setter setter, int32_t min, int32_t max)
    : CIntProperty(declaredName, nullptr, offset, size, offsetAgain, flags, defaultValue, setter, min, max) {}

CIntProperty::CIntProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t,
                           uint32_t flags, int32_t defaultValue, Setter setter, int32_t min, int32_t max)
    : CValueProperty(declaredName, units, offset, size, flags, defaultValue), m_Min(min), m_Max(max),
      m_Setter(setter), m_Converter(IntConverter()) {}

// The setter is used only when there is an owner; a null owner writes the slot.
void CIntProperty::Store(CObject* owner, void* value, int32_t n) const {
    if (owner && m_Setter) (owner->*m_Setter)(n);
    else IntAt(value) = n;
}

// Signed decimal, so -1 prints as -1.
void CIntProperty::ToText(const int32_t& value, CRefString& out) const { out.Format("%d", value); }

void CIntProperty::FromText(CObject* owner, int32_t& value, const CRefString& text, CObjectFileStream*) const {
    // Limits apply only when min and max differ: with 1 and 10, text 0 becomes 1 and text 50
    // becomes 10.
    int32_t n = text.ToInt();
    if (m_Min != m_Max) {
        if (n < m_Min) n = m_Min;
        if (n > m_Max) n = m_Max;
    }
    Store(owner, &value, n);
}

// Skips the limits; the parsed number goes through the converter.
void CIntProperty::ValueFromTextUnclamped(CObject* object, const CRefString& text) const {
    Store(object, FieldOf(object), m_Converter->ConvertIn(text.ToInt()));
}

// Because equal limits become 0 and 0xFFFFFFFF, the stored min and max always differ, so FromText
// always runs the name look-up.
CNamedIntProperty::CNamedIntProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t,
                                     uint32_t flags, int32_t defaultValue, Setter setter, uint32_t min, uint32_t max)
    : CValueProperty(declaredName, nullptr, offset, size, flags, defaultValue), m_Min(min == max ? 0 : min),
      m_Max(min == max ? 0xFFFFFFFFu : max), m_Converter(IntConverter()), m_Setter(setter) {}

CNamedIntProperty::CNamedIntProperty(const CNamedIntProperty& other)
    : CValueProperty(other), m_Min(other.m_Min), m_Max(other.m_Max), m_Scale(other.m_Scale),
      m_Converter(other.m_Converter), m_Setter(other.m_Setter) {
    // The list is rebuilt entry by entry; Add takes only a name and a value, so each entry's text
    // and enabled flag are copied after it.
    if (other.m_Names) {
        m_Names = new CNamedValueList();
        for (uint32_t i = 0; i < other.m_Names->GetCount(); ++i) {
            const CNamedValueEntry* from = other.m_Names->GetEntry(i);
            CNamedValueEntry* to = m_Names->GetEntry(static_cast<uint32_t>(m_Names->Add(from->m_name.c_str(), from->m_value)));
            to->m_text = from->m_text;
            to->m_enabled = from->m_enabled;
        }
    }
}

CNamedIntProperty::~CNamedIntProperty() { delete m_Names; }

void CNamedIntProperty::AddName(int32_t value, const char* name) {
    if (!m_Names) m_Names = new CNamedValueList();
    m_Names->Add(name, value);
}

void CNamedIntProperty::Store(CObject* owner, void* value, int32_t n) const {
    if (owner && m_Setter) (owner->*m_Setter)(n);
    else IntAt(value) = n;
}

// Unnamed values print unsigned, so -1 is written as 4294967295, which WordFromText reads back as
// -1.
void CNamedIntProperty::ToText(const int32_t& value, CRefString& out) const {
    const int32_t at = m_Names ? m_Names->FindByValue(value) : -1;
    if (at >= 0) out = m_Names->GetEntry(static_cast<uint32_t>(at))->m_name;
    else out.Format("%u", static_cast<uint32_t>(value));
}

void CNamedIntProperty::FromText(CObject* owner, int32_t& value, const CRefString& text, CObjectFileStream*) const {
    int32_t n = WordFromText(text);
    if (m_Min != m_Max) {
        // A name is looked up before the number: the number of a name's text is 0, which would
        // otherwise stand whenever some entry has the value 0.
        const int32_t named = m_Names ? m_Names->FindIndexByName(text, -1) : -1;
        if (named >= 0) {
            n = m_Names->GetValue(static_cast<uint32_t>(named));
        } else if (m_Names && m_Names->FindByValue(n) >= 0) {
            // A number that has a name stands, even outside the limits.
        } else {
            // The clamp compares unsigned: with limits 0 and 100, text -1 reads as 4294967295 and
            // becomes 100, not 0.
            const uint32_t u = static_cast<uint32_t>(n);
            if (u < m_Min) n = static_cast<int32_t>(m_Min);
            if (u > m_Max) n = static_cast<int32_t>(m_Max);
        }
    }
    Store(owner, &value, n);
}

void CNamedIntProperty::ValueFromTextUnclamped(CObject* object, const CRefString& text) const {
    // Uses the word reading, so the unsigned text that ToText writes comes back unchanged before
    // conversion.
    Store(object, FieldOf(object), m_Converter->ConvertIn(WordFromText(text)));
}
