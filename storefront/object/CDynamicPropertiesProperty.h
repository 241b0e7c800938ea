// The root class's "Dynamic Properties" property: the object's store of values that live outside its
// own fields, written as a counted block of "Name=value" lines.
#pragma once

#include "storefront/object/CProperty.h"

class CDynamicPropertiesProperty : public CProperty {
public:
    CDynamicPropertiesProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                               uint32_t flags);

    // Clone returns a new object made by the copy constructor, so the copy carries every field the
    // original holds.
    CProperty* Clone() const override { return new CDynamicPropertiesProperty(*this); }
    // Answers false: the value is a counted block of lines, not one simple value.
    bool HasSimpleValue() const override { return false; }

    // Each value method takes the address of the value itself; where an owner is taken, it may be
    // null.
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool ShouldSaveAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void WriteValueAt(const void* value, CObjectFileStream& file) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    // Bit writing takes a second value as a reference, besides the value written.
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;

    // Construct and Destroy take the whole object rather than a value address, unlike the methods
    // ending in At.
    void Construct(CObject* object) const override;
    void Destroy(CObject* object) const override;
};
