// The persistent form of a colour field: default, text form "r,g,b[,a]" and byte form b,g,r[,a].
#pragma once

#include <cstdint>

#include "storefront/graphics/CColour.h"
#include "storefront/object/CValueProperty.h"

class CRefString;

class ColourProperty : public CValueProperty<ColourProperty, CColour> {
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

    // Property operations on a value record (a field, or a value of the object's dynamic store).
    ColourProperty* Clone() const override { return new ColourProperty(*this); }
    void ConstructValue(void* value) const override;
    void* AllocValueArray(uint32_t n) const override;
    // Text that does not hold the components leaves the value unchanged. The binary and bit-packed
    // forms are the bytes blue, green, red and, with alpha, alpha; a read stores straight into the
    // value, as every binary read does.
    OM_VALUE_PROPERTY_FORMS(CColour);

    // The same conversions on a colour held anywhere.
    using CProperty::SetToDefault;
    using CProperty::CopyValue;
    void SetToDefault(CColour& field) const { field = m_Default; }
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
    friend class CValueProperty<ColourProperty, CColour>;
    // Copies go through the setter; colours compare by their components, not their cached forms.
    void StoreCopy(CObject* owner, CColour& dst, const CColour& src) const { StoreAt(owner, &dst, src); }
    bool Same(const CColour& a, const CColour& b) const;
    // As Store, but a value without an owner (a dynamic value) is never handed to the setter.
    void StoreAt(CObject* owner, void* value, const CColour& colour) const;

    Setter m_setter = nullptr;
    bool m_withAlpha = false;
};
