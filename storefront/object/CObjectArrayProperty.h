// Arrays of objects of one class stored by value in one block, kept as the container words
// {block pointer, count, capacity} of the owning object.
#pragma once

#include <cstdint>

#include "storefront/object/CProperty.h"

class CNamedList;

class CObjectArrayProperty : public CProperty {
public:
    // Counts read from files never make an array larger than this.
    static constexpr uint32_t kMaxFileCount = 1u << 16;

    // A capacity offset of 0 means the container has no capacity word.
    CObjectArrayProperty(const char* declaredName, uint32_t countOffset, uint32_t countSize, uint32_t countOffsetAgain,
                         uint32_t capacityOffset, uint32_t capacitySize, uint32_t capacityOffsetAgain,
                         uint32_t dataOffset, uint32_t dataSize, uint32_t dataOffsetAgain, uint32_t containerOffset,
                         uint32_t containerSize, uint32_t containerOffsetAgain, const char* memberName, uint8_t unused,
                         CClassInfo* elementClass, uint32_t flags, const CNamedList* nameList);

    CProperty* Clone() const override { return new CObjectArrayProperty(*this); }
    bool HasSimpleValue() const override { return false; }

    // An array is never a bare value: the value operations are those of a whole object.
    void SetToDefaultAt(CObject*, void*) const override {}
    void CopyValueAt(CObject*, void*, const void*) const override {}
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject*, void*, const CRefString&, CObjectFileStream*) const override {}

    void Construct(CObject* object) const override;
    void Destroy(CObject* object) const override;
    void SetToDefault(CObject* object) const override;
    void CopyValue(CObject* dst, const CObject* src, const CProperty* srcProperty) const override;
    bool ValuesEqual(const CObject* a, const CObject* b, const CProperty* propertyB) const override;
    bool IsDefault(const CObject* object) const override { return GetCount(object) == 0; }
    bool ShouldSave(const CObject* object) const override { return m_SaveAlways || GetCount(object) != 0; }
    void ValueToText(const CObject* object, CRefString& out) const override;
    void ValueFromText(CObject* object, const CRefString& text, CObjectFileStream* file) const override;
    void ReadEntry(CObject* object, const CRefString& entryName, const CRefString& text, CObjectFileStream* file,
                   int32_t position) const override;
    void WriteValue(const CObject* object, CObjectFileStream& file) const override;
    void WriteBinary(const CObject* object, CObjectFileStream& file) const override;
    bool ReadBinary(CObject* object, CObjectFileStream& file) const override;
    // The count unless it equals the reference's, then each element's own bit-packed form against
    // the reference's element at its index.
    void WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const override;
    void ReadBits(CObject* object, CBitReader& reader) const override;
    void AfterLoad(CObject* object, bool flag) const override;
    void PostLoadFixup(CObject* object) const override;
    void CopyFrom(CObject* object, const CObject* source) const override;
    void* AllocValueArray(uint32_t) const override { return nullptr; }
    void FreeValueArray(void*) const override {}

    // Resizes to n elements, removing or inserting at position (-1: at the tail). False when the
    // class makes no arrays or the block cannot be had; the array is then unchanged.
    bool SetCount(CObject* object, uint32_t n, int32_t position = -1) const;
    uint32_t GetCount(const CObject* object) const;
    uint32_t GetCapacity(const CObject* object) const;
    CObject* GetElement(CObject* object, uint32_t i) const;
    const CObject* GetElement(const CObject* object, uint32_t i) const;
    CClassInfo* GetElementClass() const { return m_ElementClass; }

private:
    CObject*& BlockWord(CObject* object) const;
    CObject* BlockOf(const CObject* object) const;
    void SetCapacityWord(CObject* object, uint32_t capacity) const;
    CObject* ElementAt(CObject* block, uint32_t i) const;
    // A block of n elements at their defaults; null for 0 or when it cannot be had.
    CObject* NewBlock(uint32_t n) const;
    // Replaces the block by a fresh one of n elements at their defaults.
    bool Renew(CObject* object, uint32_t n) const;
    void ReadElementBlock(CObject* element, CObjectFileStream& file) const;

    uint32_t m_CapacityOffset;
    uint32_t m_DataOffset;
    CClassInfo* m_ElementClass;
    uint32_t m_ElementSize;
    const CNamedList* m_NameList;
};
