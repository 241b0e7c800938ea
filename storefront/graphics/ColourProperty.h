// The persistent form of a colour field: default, text form "r,g,b[,a]" and byte form b,g,r[,a].
#pragma once

#include <cstdint>

#include "graphics/CColour.h"

class CRefString;

class ColourProperty {
public:
    // Stores a new colour into an object instead of a plain copy.
    using Setter = void (*)(void* object, const CColour& colour);

    ColourProperty(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

    void SetWithAlpha(bool withAlpha = true) { m_withAlpha = withAlpha; }
    bool HasAlpha() const { return m_withAlpha; }
    void SetSetter(Setter setter) { m_setter = setter; }
    const CColour& GetDefault() const { return m_default; }

    void SetToDefault(CColour& field) const { field = m_default; }
    void ToText(const CColour& field, CRefString& out) const;
    // False, with the field unchanged, when the text does not hold the components.
    bool FromText(const char* text, CColour& field) const;
    void Store(void* object, CColour& field, const CColour& value) const;
    // Writes 3 (or with alpha 4) bytes and answers the count.
    uint32_t WriteBinary(const CColour& field, uint8_t out[4]) const;
    uint32_t BinarySize() const { return m_withAlpha ? 4 : 3; }
    void ReadBinary(const uint8_t* in, CColour& field) const;
    ColourProperty* Clone() const { return new ColourProperty(*this); }
    void CopyValue(void* destObject, CColour& destField, const CColour& sourceField) const
    {
        Store(destObject, destField, sourceField);
    }

private:
    CColour m_default;
    Setter m_setter = nullptr;
    bool m_withAlpha = false;
};
