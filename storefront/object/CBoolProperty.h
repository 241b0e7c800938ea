// One-byte booleans, bits of a flag word, and points of two integers.
#pragma once

#include "storefront/object/CProperty.h"
#include "storefront/object/CValueProperty.h"

// A byte of 0 or 1.
class CBoolProperty : public CValueProperty<CBoolProperty, uint8_t> {
public:
    using Setter = void (CObject::*)(bool);

    CBoolProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                  uint8_t defaultValue, Setter setter);

    // Overrides only the save test; the rest of the per-value work comes from the forms that
    // OM_VALUE_PROPERTY_FORMS declares for a uint8_t field.
    bool ShouldSaveAt(const void* value) const override;
    OM_VALUE_PROPERTY_FORMS(uint8_t);

private:
    // A pointer to a CObject member function taking bool, so calling it needs an object to call it
    // on.
    Setter m_Setter;
};

// One or more bits of a 32-bit word: "1" when any of them is set.
class CFlagBitProperty : public CProperty {
public:
    using Setter = void (CObject::*)(bool);

    // The mask picks the bits of the 32-bit word at the property's offset that the property
    // covers.
    CFlagBitProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t mask,
                     uint32_t flags, uint8_t defaultBit, Setter setter);

    // The copy keeps the mask, default bit and setter; CClassInfo::Build relies on Clone to give a
    // derived class its own copy of each parent property.
    CProperty* Clone() const override { return new CFlagBitProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool IsDefaultAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    // The reference value is passed alongside the value being written.
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;
    uint32_t GetMask() const override { return m_Mask; }

private:
    uint8_t m_DefaultBit;
    // With a mask of 0x6 the value reads "1" when bit 1, bit 2 or both are set, and "0" only when
    // neither is.
    uint32_t m_Mask;
    Setter m_Setter;
};

// Two i32, x then y, written "x,y".
class CPointProperty : public CProperty {
public:
    using Setter = void (CObject::*)(int32_t x, int32_t y);

    // The default comes as a pair read x first, then y.
    CPointProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                   const int32_t* defaultPair, Setter setter);
    // The same property with the default given as two separate integers.
    CPointProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t flags,
                   int32_t defaultX, int32_t defaultY, Setter setter);

    // Like the flag property, each derived class gets its own copy through this.
    CProperty* Clone() const override { return new CPointProperty(*this); }
    bool HasSimpleValue() const override { return true; }
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    // Unlike CFlagBitProperty, no ValuesEqualAt override is declared here.
    bool IsDefaultAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    // 32 bits of x, then 32 of y.
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    // Reads the 32 bits of x, then the 32 of y, in the order WriteBitsAt writes them.
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;

private:
    int32_t m_DefaultX;
    int32_t m_DefaultY;
    // Takes x and y in a single call rather than one at a time.
    Setter m_Setter;
};
