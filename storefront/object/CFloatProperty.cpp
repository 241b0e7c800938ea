// Float properties.
#include "storefront/object/CFloatProperty.h"

#include "storefront/object/CObject.h"
#include "storefront/object/CValueConverter.h"

namespace {

float& FloatAt(void* value) { return *static_cast<float*>(value); }
float FloatAt(const void* value) { return *static_cast<const float*>(value); }

// One converter, built on first use, is shared by every float property.
const CFloatValueConverter* FloatConverter() {
    static const CFloatValueConverter converter;
    return &converter;
}

}  // namespace

// Forwards with no units.
CFloatProperty::CFloatProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                               uint32_t flags, float defaultValue, Setter setter, float min, float max, float scale)
    : CFloatProperty(declaredName, nullptr, offset, size, offsetAgain, flags, defaultValue, setter, min, max, scale) {}

CFloatProperty::CFloatProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t,
                               uint32_t flags, float defaultValue, Setter setter, float min, float max, float scale)
    : CValueProperty(declaredName, units, offset, size, flags, defaultValue), m_Min(min), m_Max(max), m_Scale(scale),
      m_Setter(setter), m_Converter(FloatConverter()) {}

// The copy gets its own named-value list, because each destructor deletes its own.
CFloatProperty::CFloatProperty(const CFloatProperty& other)
    : CValueProperty(other), m_Min(other.m_Min), m_Max(other.m_Max), m_Scale(other.m_Scale),
      m_Setter(other.m_Setter), m_Converter(other.m_Converter) {
    if (other.m_Names) {
        m_Names = new CNamedFloatList();
        m_Names->CopyEntriesFrom(*other.m_Names);
    }
}

CFloatProperty::~CFloatProperty() { delete m_Names; }

void CFloatProperty::AddName(float value, const char* name) {
    if (!m_Names) m_Names = new CNamedFloatList();
    m_Names->AddItem(name, value);
}

// With an owner and a setter, the value goes only through the setter; with a null owner, as when a
// store sets defaults, it is written to the slot.
void CFloatProperty::Store(CObject* owner, void* value, float v) const {
    if (owner && m_Setter) (owner->*m_Setter)(v);
    else FloatAt(value) = v;
}

void CFloatProperty::ToText(const float& value, CRefString& out) const {
    const int32_t at = m_Names ? m_Names->FindByFloatValue(value) : -1;
    if (at >= 0) out = m_Names->GetEntry(static_cast<uint32_t>(at))->m_Name;
    else out.Format("%g", static_cast<double>(value));
}

void CFloatProperty::FromText(CObject* owner, float& value, const CRefString& text, CObjectFileStream*) const {
    float v = static_cast<float>(text.ToFloat());
    // Limits apply only when min differs from max: with 0 and 1, text 2 becomes 1, but if -1 is
    // named, text -1 stays -1.
    if (m_Min != m_Max) {
        // Names first, as for named integers: a name's text reads as the number 0.
        const int32_t named = m_Names ? m_Names->FindIndexByName(text, -1) : -1;
        if (named >= 0) {
            v = m_Names->GetValue(static_cast<uint32_t>(named));
        } else if (m_Names && m_Names->FindByFloatValue(v) >= 0) {
            // A value that has a name stands.
        } else {
            if (v < m_Min) v = m_Min;
            if (v > m_Max) v = m_Max;
        }
    }
    Store(owner, &value, v);
}

void CFloatProperty::ValueFromTextUnclamped(CObject* object, const CRefString& text) const {
    // No limits or names apply here: the number passes through the converter and then through
    // Store.
    Store(object, FieldOf(object), m_Converter->ConvertIn(static_cast<float>(text.ToFloat())));
}

float CFloatProperty::GetDynamicValue(const CObject* object) const {
    const void* value = object->GetDynamicValue(this);
    return value ? FloatAt(value) : m_Default;
}

// A setter wins and the store is left alone; otherwise the slot is made if missing, set to the
// default first, and then overwritten.
void CFloatProperty::SetDynamicValue(CObject* object, float value) const {
    if (m_Setter) {
        (object->*m_Setter)(value);
        return;
    }
    if (void* slot = object->GetOrAddDynamicValue(this)) FloatAt(slot) = value;
}
