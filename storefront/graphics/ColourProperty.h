// The persistent form of a colour field: default, text form "r,g,b[,a]" and byte form b,g,r[,a].
#pragma once

#include <cstdint>

#include "storefront/graphics/CColour.h"
#include "storefront/object/CProperty.h"

class CRefString;

class ColourProperty : public CProperty {
public:
    // Stores a new colour into an object instead of a plain copy.
    using Setter = void (*)(void* object, const CColour& colour);

    // A descriptor of a colour field of a class; the default is given as red, green, blue, alpha.
    ColourProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                   uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, Setter setter);
    // A nameless descriptor, for converting colours outside any object.
    ColourProperty(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

    void SetWithAlpha(bool withAlpha = true) { m_withAlpha = withAlpha; }
    bool HasAlpha() const { return m_withAlpha; }
    void SetSetter(Setter setter) { m_setter = setter; }
    const CColour& GetDefault() const { return m_default; }

    // Property operations on a value record (a field, or a value of the object's dynamic store).
    ColourProperty* Clone() const override { return new ColourProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    void ConstructValue(void* value) const override;
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool IsDefaultAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    // Text that does not hold the components leaves the value unchanged.
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    // Binary and bit-packed forms: the bytes blue, green, red and, with alpha, alpha. A read stores
    // straight into the value, as every binary read does.
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;
    void* AllocValueArray(uint32_t n) const override;

    // The same conversions on a colour held anywhere.
    using CProperty::SetToDefault;
    using CProperty::CopyValue;
    void SetToDefault(CColour& field) const { field = m_default; }
    void ToText(const CColour& field, CRefString& out) const;
    // False, with the field unchanged, when the text does not hold the components.
    bool FromText(const char* text, CColour& field) const;
    // The setter whenever there is one (the object may be null here), else a copy.
    void Store(void* object, CColour& field, const CColour& value) const;
    // Writes 3 (or with alpha 4) bytes and answers the count.
    uint32_t WriteBinary(const CColour& field, uint8_t out[4]) const;
    uint32_t BinarySize() const { return m_withAlpha ? 4 : 3; }
    void ReadBinary(const uint8_t* in, CColour& field) const;
    void CopyValue(void* destObject, CColour& destField, const CColour& sourceField) const
    {
        Store(destObject, destField, sourceField);
    }

private:
    // As Store, but a value without an owner (a dynamic value) is never handed to the setter.
    void StoreAt(CObject* owner, void* value, const CColour& colour) const;

    CColour m_default;
    Setter m_setter = nullptr;
    bool m_withAlpha = false;
};
