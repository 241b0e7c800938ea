// Growable arrays inside an object: a block of values described by an element descriptor, kept
// as the container words {block pointer, count, capacity} of the owning object.
#pragma once

#include <cstdint>

#include "storefront/object/CProperty.h"

class CNamedList;

class CArrayProperty : public CProperty {
public:
    // Counts read from files never make an array larger than this.
    static constexpr uint32_t kMaxFileCount = 1u << 20;

    // A capacity offset of 0 means the container has no capacity word (offset 0 of an object is
    // never a data field). The array owns the element descriptor, which is declared at offset 0.
    CArrayProperty(const char* declaredName, uint32_t countOffset, uint32_t countSize, uint32_t countOffsetAgain,
                   uint32_t capacityOffset, uint32_t capacitySize, uint32_t capacityOffsetAgain, uint32_t dataOffset,
                   uint32_t dataSize, uint32_t dataOffsetAgain, uint32_t containerOffset, uint32_t containerSize,
                   uint32_t containerOffsetAgain, const char* memberName, bool useBlockAllocator,
                   CProperty* elementProperty, uint32_t flags, const CNamedList* nameList);
    CArrayProperty(const CArrayProperty& other);
    ~CArrayProperty() override;

    CProperty* Clone() const override { return new CArrayProperty(*this); }
    bool HasSimpleValue() const override { return false; }

    // The value operations work on a whole object's container; an array is never a bare value.
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;

    void Construct(CObject* object) const override;
    void Destroy(CObject* object) const override;
    void SetToDefault(CObject* object) const override;
    void CopyValue(CObject* dst, const CObject* src, const CProperty* srcProperty) const override;
    bool ValuesEqual(const CObject* a, const CObject* b, const CProperty* propertyB) const override;
    bool IsDefault(const CObject* object) const override;
    bool ShouldSave(const CObject* object) const override;
    void ValueToText(const CObject* object, CRefString& out) const override;
    void ValueFromText(CObject* object, const CRefString& text, CObjectFileStream* file) const override;
    void ReadEntry(CObject* object, const CRefString& entryName, const CRefString& text, CObjectFileStream* file,
                   int32_t position) const override;
    void WriteNamePrefix(const CObject* object, CObjectFileStream& file) const override;
    void WriteValue(const CObject* object, CObjectFileStream& file) const override;
    void WriteXml(const CObject* object, CObjectFileStream& file) const override;
    void WriteBinary(const CObject* object, CObjectFileStream& file) const override;
    bool ReadBinary(CObject* object, CObjectFileStream& file) const override;
    void WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const override;
    void ReadBits(CObject* object, CBitReader& reader) const override;
    void AfterLoad(CObject* object, bool flag) const override;
    void PostLoadFixup(CObject* object) const override;
    void CopyFrom(CObject* object, const CObject* source) const override;
    bool IsSelfContained(const CClassInfo* classInfo) const override;
    bool MatchesName(const CRefString& name) const override;
    // An array cannot be an element of an array.
    void* AllocValueArray(uint32_t) const override { return nullptr; }
    void FreeValueArray(void*) const override {}

    // Resizes to n elements, removing or inserting at position (-1: at the tail). False only when
    // the new block cannot be had; the array is then unchanged.
    bool SetCount(CObject* object, uint32_t n, int32_t position = -1, bool keepExact = false) const;
    void SetFromText(CObject* object, const CRefString& text) const;

    uint32_t GetCount(const CObject* object) const;
    uint32_t GetCapacity(const CObject* object) const;
    void* GetElement(CObject* object, uint32_t i) const;
    const void* GetElement(const CObject* object, uint32_t i) const;
    const CProperty* GetElementProperty() const { return m_ElementProperty; }
    const CNamedList* GetNameList() const { return m_NameList; }

    void SetWriteItemCount(bool on) { m_WriteItemCount = on ? 1 : 0; }
    void SetBlockForm(bool on) { m_BlockForm = on ? 1 : 0; }
    void SetItemHeader(const CRefString& text) { m_ItemHeader = text; }

private:
    uint32_t& CountWord(CObject* object) const;
    char*& BlockWord(CObject* object) const;
    const char* BlockOf(const CObject* object) const;
    void* AllocElements(uint32_t capacity) const;
    void FreeElements(void* block, uint32_t capacity) const;
    void NewElement(char* at) const;
    void ReadArrayBlock(CObject* object, CObjectFileStream& file) const;

    uint32_t m_CapacityOffset;
    uint32_t m_CapacitySize;
    uint32_t m_DataOffset;
    uint32_t m_DataSize;
    CProperty* m_ElementProperty;
    uint32_t m_ElementSize;
    const CNamedList* m_NameList;
    uint8_t m_UseBlockAllocator;
    uint8_t m_WriteItemCount = 1;
    uint8_t m_BlockForm = 1;
    CRefString m_ItemHeader;
};
