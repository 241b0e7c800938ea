// Fields that hold the index of an entry of a named list and are written as the entry's name
// ("Blit Type", "Font Family", "Position Method").
#pragma once

#include "storefront/object/CProperty.h"

class CNamedList;
class CResourceListBase;

class CListItemPropertyBase : public CProperty {
public:
    using Setter = void (CObject::*)(int32_t);

    CListItemPropertyBase(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                          uint32_t flags, const char* defaultItem, Setter setter, uint8_t byteFlag);

    bool HasSimpleValue() const override { return true; }
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool IsDefaultAt(const void* value) const override;
    bool ShouldSaveAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void PostLoadFixup(CObject* object) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    void WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const override;
    void ReadBits(CObject* object, CBitReader& reader) const override;
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;

    // The list whose entries the field indexes.
    virtual CNamedList* GetList(const CObject* object) const = 0;
    virtual void* GetAuxPointer() const { return m_AuxPointer; }

    void SetAuxPointer(void* pointer) { m_AuxPointer = pointer; }
    void SetAcceptIndex(bool on) { m_AcceptIndex = on ? 1 : 0; }
    void SetFileNameOnly(bool on) { m_FileNameOnly = on ? 1 : 0; }
    void SetUseSecondaryFind(bool on) { m_UseSecondaryFind = on ? 1 : 0; }
    // A resource list whose items may be objects of the reading class: such an object left at 0
    // takes the entry named as its own item.
    void SetAliasList(CResourceListBase* list) { m_AliasList = list; }
    uint8_t GetByteFlag() const { return m_ByteFlag; }
    const char* GetDefaultItem() const { return m_DefaultItem; }

    // The index the text names (see the source for the order of the look-ups); the process ends
    // with the list's report for a name it does not know.
    int32_t IndexFromText(const CObject* object, const CRefString& text) const;

private:
    int32_t DefaultIndex(bool orFail) const;

    const char* m_DefaultItem;
    uint8_t m_ByteFlag;
    uint8_t m_AcceptIndex = 0;
    Setter m_Setter;
    uint8_t m_FileNameOnly = 0;
    void* m_AuxPointer = nullptr;
    int32_t m_ReservedIndex = -1;
    uint8_t m_UseSecondaryFind = 0;
    CResourceListBase* m_AliasList = nullptr;
};

class CListItemProperty : public CListItemPropertyBase {
public:
    CListItemProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain, CNamedList* list,
                      uint32_t flags, const char* defaultItem, Setter setter, uint8_t byteFlag);

    CProperty* Clone() const override { return new CListItemProperty(*this); }
    CNamedList* GetList(const CObject*) const override { return m_List; }

private:
    CNamedList* m_List;
};
