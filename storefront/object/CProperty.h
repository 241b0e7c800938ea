// Descriptor of one persistent field of a class: where the field lies in an object and how it is
// reset, copied, compared and turned into text and back. One subclass per value type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CBitReader;
class CBitWriter;
class CClassInfo;
class CObject;
class CObjectFileStream;

// The byte offset of a member in a class of the object model. The classes are polymorphic but use
// single, non-virtual inheritance, for which the compiler's offset is well defined.
#define OM_FIELD_OFFSET(Class, member)                                         \
    ([]() -> uint32_t {                                                        \
        _Pragma("GCC diagnostic push")                                         \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")               \
        return static_cast<uint32_t>(offsetof(Class, member));                 \
        _Pragma("GCC diagnostic pop")                                          \
    }())
#define OM_FIELD(Class, member) OM_FIELD_OFFSET(Class, member), static_cast<uint32_t>(sizeof(Class::member))

class CProperty {
public:
    CProperty(const char* declaredName, const char* units, uint32_t offset, uint32_t size, uint32_t flags);
    CProperty(const CProperty& other) = default;
    CProperty& operator=(const CProperty&) = delete;
    virtual ~CProperty();

    virtual CProperty* Clone() const = 0;
    virtual bool HasSimpleValue() const = 0;

    // Value operations on a value record: a field inside an object, or a value of the object's
    // dynamic store. The owner is the object whose field it is; it is null for a dynamic value, which
    // is never handed to a setter.
    virtual void ConstructValue(void* value) const {}
    virtual void DestroyValue(void* value) const {}
    virtual void SetToDefaultAt(CObject* owner, void* value) const = 0;
    virtual void CopyValueAt(CObject* owner, void* dst, const void* src) const = 0;
    virtual bool ValuesEqualAt(const void* a, const void* b) const { return true; }
    virtual bool IsDefaultAt(const void* value) const { return false; }
    virtual bool ShouldSaveAt(const void* value) const { return true; }
    virtual void ValueToTextAt(const void* value, CRefString& out) const = 0;
    virtual void ValueFromTextAt(CObject* owner, void* value, const CRefString& text, CObjectFileStream* file) const = 0;
    virtual void WriteValueAt(const void* value, CObjectFileStream& file) const;
    // Binary form of a value record; a read answers false when the bytes run out or do not fit. A
    // type without a binary form marks the stream unwritable and fails every read.
    virtual void WriteBinaryAt(const void* value, CObjectFileStream& file) const;
    virtual bool ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const;
    // Bit-packed form of a value record, against a reference value (null: none); a failed read
    // leaves its fault in the reader. A type without a bit-packed form fails the writer and the
    // reader.
    virtual void WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const;
    virtual void ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const;

    // Object operations. Construct and Destroy act on the field of a fresh or dying object; fields
    // whose type has its own constructor and destructor are left to them.
    virtual void Construct(CObject* object) const {}
    virtual void Destroy(CObject* object) const {}
    virtual void SetToDefault(CObject* object) const;
    virtual void CopyValue(CObject* dst, const CObject* src, const CProperty* srcProperty) const;
    virtual bool ValuesEqual(const CObject* a, const CObject* b, const CProperty* propertyB) const;
    virtual bool IsDefault(const CObject* object) const;
    virtual bool ShouldSave(const CObject* object) const;
    virtual void ValueToText(const CObject* object, CRefString& out) const;
    virtual void ValueFromText(CObject* object, const CRefString& text, CObjectFileStream* file) const;
    // The position is the stream position of the entry line, or -1.
    virtual void ReadEntry(CObject* object, const CRefString& entryName, const CRefString& text,
                           CObjectFileStream* file, int32_t position) const;
    virtual void WriteNamePrefix(const CObject* object, CObjectFileStream& file) const;
    virtual void WriteValue(const CObject* object, CObjectFileStream& file) const;
    virtual void WriteXml(const CObject* object, CObjectFileStream& file) const;
    virtual void WriteBinary(const CObject* object, CObjectFileStream& file) const;
    [[nodiscard]] virtual bool ReadBinary(CObject* object, CObjectFileStream& file) const;
    virtual void WriteXmlValue(const CObject* object, CObjectFileStream& file) const;
    virtual void WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const;
    virtual void ReadBits(CObject* object, CBitReader& reader) const;
    virtual void AfterLoad(CObject* object, bool flag) const {}
    virtual uint32_t GetMask() const { return 0; }
    virtual bool IsSelfContained(const CClassInfo* classInfo) const { return true; }
    // Whether an entry name that no property carries belongs to this property.
    virtual bool MatchesName(const CRefString& name) const { return false; }
    virtual void PostLoadFixup(CObject* object) const {}
    virtual void CopyFrom(CObject* object, const CObject* source) const {}

    // Value blocks of the dynamic store (block allocator) and value arrays (general heap).
    virtual void* AllocValue() const;
    virtual void FreeValue(void* block) const;
    virtual void* AllocValueArray(uint32_t n) const;
    virtual void FreeValueArray(void* block) const;
    virtual void MoveValue(void* dst, const void* src) const;

    // The field of an object.
    void* FieldOf(CObject* object) const;
    const void* FieldOf(const CObject* object) const;

    const CRefString& GetName() const { return m_Name; }
    const CRefString& GetAlternativeName() const { return m_AlternativeName; }
    const CRefString& GetCategory() const { return m_Category; }
    const CRefString& GetHelpText() const { return m_HelpText; }
    const CRefString& GetUnits() const { return m_Units; }
    const CRefString& GetMemberName() const { return m_MemberName; }
    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetRegionOffset() const { return m_RegionOffset; }
    uint32_t GetRegionSize() const { return m_RegionSize; }
    uint32_t GetFlags() const { return m_Flags; }
    bool GetSaveAlways() const { return m_SaveAlways != 0; }
    void SetSaveAlways(bool on) { m_SaveAlways = on ? 1 : 0; }
    bool IsAddedToTree() const { return m_AddedToTree != 0; }
    bool IsStandalone() const { return m_Standalone != 0; }
    void SetHelpText(const CRefString& text) { m_HelpText = text; }
    void SetAlternativeName(const CRefString& text) { m_AlternativeName = text; }
    void SetExtraText(const CRefString& text) { m_Units = text; }
    void MarkAddedToTree() { m_AddedToTree = 1; }
    void SetStandalone(bool on) { m_Standalone = on ? 1 : 0; }
    void SetRegion(uint32_t offset, uint32_t size) {
        m_RegionOffset = offset;
        m_RegionSize = size;
    }
    void SetMemberName(const CRefString& name) { m_MemberName = name; }

    // Values kept in the object's store of dynamically set values.
    bool HasDynamicValue(const CObject* object) const;
    bool RemoveDynamicValue(CObject* object) const;

protected:
    uint8_t m_SaveAlways = 1;
    CRefString m_Name;
    CRefString m_HelpText;
    CRefString m_Category;
    uint32_t m_Offset;
    uint32_t m_Size;
    uint32_t m_RegionOffset;
    uint32_t m_RegionSize;
    CRefString m_MemberName;
    uint8_t m_Standalone = 1;
    uint32_t m_Flags;
    CRefString m_AlternativeName;
    CRefString m_Units;
    uint8_t m_AddedToTree = 0;
    uint8_t m_Reserved = 0;
};

// Marks the property as added to the tree of classes under classInfo and gives it to each of them;
// sets the help text when one is given. The class tree does not own the property.
void AddPropertyToClassTree(CClassInfo* classInfo, CProperty* property, const char* helpText);

// Replaces blank, '?', '&' and apostrophe by '_' for a tag name.
void MakeTagName(const CRefString& name, CRefString& out);
void MakeOpenTag(const CRefString& name, CRefString& out);
void MakeCloseTag(const CRefString& name, CRefString& out);
