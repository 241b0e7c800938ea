// The one skeleton of the value property types: a typed field with a default, and every value
// operation of the descriptor routed to the type's own typed conversions.
#pragma once

#include <utility>

#include "storefront/object/CProperty.h"

// Declares, inside a value property type, the typed conversions that CValueProperty routes the
// type's text, binary and bit-packed forms to.
#define OM_VALUE_PROPERTY_FORMS(Value)                                                                   \
    void ToText(const Value& value, CRefString& out) const;                                              \
    void FromText(CObject* owner, Value& value, const CRefString& text, CObjectFileStream* file) const;  \
    void WriteBinaryOf(const Value& value, CObjectFileStream& file) const;                               \
    bool ReadBinaryInto(CObject* owner, Value& value, CObjectFileStream& file) const;                    \
    void WriteBitsOf(const Value& value, CBitWriter& writer) const;                                      \
    void ReadBitsInto(CObject* owner, Value& value, CBitReader& reader) const

// Derived is the property type itself; it declares its conversions with OM_VALUE_PROPERTY_FORMS and
// may hide StoreDefault, StoreCopy and Same where its values are not stored or compared as plain
// values (a setter, a kept translation, a colour's cached forms).
template <class Derived, class Value>
class CValueProperty : public CProperty {
public:
    using ValueType = Value;

    CProperty* Clone() const override { return new Derived(Self()); }
    bool HasSimpleValue() const override { return true; }
    void SetToDefaultAt(CObject* owner, void* value) const override { Self().StoreDefault(owner, At(value)); }
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override
    {
        Self().StoreCopy(owner, At(dst), At(src));
    }
    bool ValuesEqualAt(const void* a, const void* b) const override { return Self().Same(At(a), At(b)); }
    bool IsDefaultAt(const void* value) const override { return Self().Same(At(value), m_Default); }
    void ValueToTextAt(const void* value, CRefString& out) const override { Self().ToText(At(value), out); }
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override
    {
        Self().FromText(owner, At(value), text, file);
    }
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override
    {
        Self().WriteBinaryOf(At(value), file);
    }
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override
    {
        return Self().ReadBinaryInto(owner, At(value), file);
    }
    // The reference plays no part: a value that differs from it goes whole.
    void WriteBitsAt(const void* value, const void*, CBitWriter& writer) const override
    {
        Self().WriteBitsOf(At(value), writer);
    }
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override
    {
        Self().ReadBitsInto(owner, At(value), reader);
    }

    const Value& GetDefault() const { return m_Default; }

protected:
    CValueProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t flags,
                   Value defaultValue)
        : CProperty(declaredName, units, offset, size, flags), m_Default(std::move(defaultValue))
    {
    }

    // The plain forms: the default and copies are stored as they are, and values compare with ==.
    void StoreDefault(CObject*, Value& field) const { field = m_Default; }
    void StoreCopy(CObject*, Value& dst, const Value& src) const { dst = src; }
    bool Same(const Value& a, const Value& b) const { return a == b; }

    static Value& At(void* value) { return *static_cast<Value*>(value); }
    static const Value& At(const void* value) { return *static_cast<const Value*>(value); }

    Value m_Default;

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};
