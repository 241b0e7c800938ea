// A field that owns one object of a required class (or of a class derived from it): written as the
// class name followed by the object's own block, read by creating the object by class name.
#pragma once

#include "storefront/object/CProperty.h"

class CObjectPointerProperty : public CProperty {
public:
    using Setter = void (CObject::*)(CObject*);

    CObjectPointerProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                           CClassInfo* requiredClass, uint32_t flags, CClassInfo* defaultClass, Setter setter);

    CProperty* Clone() const override { return new CObjectPointerProperty(*this); }
    bool HasSimpleValue() const override { return false; }

    void ConstructValue(void* value) const override;
    void DestroyValue(void* value) const override;
    void SetToDefaultAt(CObject* owner, void* value) const override;
    void CopyValueAt(CObject* owner, void* dst, const void* src) const override;
    bool ValuesEqualAt(const void* a, const void* b) const override;
    bool IsDefaultAt(const void* value) const override;
    bool ShouldSaveAt(const void* value) const override;
    void ValueToTextAt(const void* value, CRefString& out) const override;
    void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const override;
    void WriteValueAt(const void* value, CObjectFileStream& file) const override;
    void WriteBinaryAt(const void* value, CObjectFileStream& file) const override;
    bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const override;
    void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const override;
    void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const override;

    void Construct(CObject* object) const override { ConstructValue(FieldOf(object)); }
    void Destroy(CObject* object) const override { DestroyValue(FieldOf(object)); }
    void ReadEntry(CObject* object, const CRefString& entryName, const CRefString& text, CObjectFileStream* file,
                   int32_t position) const override;
    void WriteNamePrefix(const CObject* object, CObjectFileStream& file) const override;
    void WriteXmlValue(const CObject* object, CObjectFileStream& file) const override;
    void AfterLoad(CObject* object, bool flag) const override;
    void PostLoadFixup(CObject* object) const override;
    void CopyFrom(CObject* object, const CObject* source) const override;
    // The second property of the required class (the first below the root) names an entry of a
    // pointee written without header.
    bool MatchesName(const CRefString& name) const override;

    CObject* GetDynamicValue(const CObject* object) const;
    void SetDynamicValue(CObject* object, CObject* pointer) const;
    // Through the setter when there is one; else the old pointee is deleted and the pointer stored.
    void SetValue(CObject* owner, void* value, CObject* pointer) const;

    CClassInfo* GetRequiredClass() const { return m_RequiredClass; }
    CClassInfo* GetRecordedClass() const { return m_RecordedClass; }
    void SetExtraFlag(bool on) { m_ExtraFlag = on ? 1 : 0; }
    void SetWithHeader(bool on) { m_WithHeader = on ? 1 : 0; }
    void SetClassOnly(bool on) { m_ClassOnly = on ? 1 : 0; }

private:
    void ReadEntryAt(CObject* owner, void* value, const CRefString* entryName, const CRefString& text,
                     CObjectFileStream* file, int32_t position) const;
    void ReadBody(CObject* owner, CObject* pointee, CObjectFileStream* file, bool foreign, int32_t position) const;
    // The class is known, of the required kind and not abstract; otherwise the process ends.
    bool CheckClass(const CClassInfo* found, const CRefString& name) const;
    // The classes a stream may name: the required one and those derived from it, not abstract.
    bool IsAcceptable(const CClassInfo* found) const;

    CClassInfo* m_RequiredClass;
    uint32_t m_ReservedWord = 0;
    CClassInfo* m_DefaultClass;
    Setter m_Setter;
    uint8_t m_ExtraFlag = 0;
    uint8_t m_WithHeader = 1;
    uint8_t m_ClassOnly = 0;
    CClassInfo* m_RecordedClass = nullptr;
};
