// Root of every data class of the library. It holds only the store of dynamically set values; all
// else is done by walking the class record and letting each property descriptor act on the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/core/text/CRefString.h"

class CBitReader;
class CBitWriter;
class CClassInfo;
class CDynamicPropertyStore;
class CObjectFileStream;
class CProperty;
class CTreePropertyList;

class CObject {
public:
    // Derived constructors call InitPropertyDefaults again once their own level is in place, and
    // their destructors call DestroyProperties, so that each level handles exactly its own fields.
    CObject();
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Objects come from the block allocator and go back with their own size.
    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);

    static CClassInfo* GetStaticClassInfo();
    virtual CClassInfo* GetClassInfo() const;

    // Hooks for derived classes (the base acts as noted).
    virtual void PostLoadFixup();                       // every property's post-load step
    virtual void CopyFrom(const CObject* source);       // every property's CopyFrom
    virtual void WriteCustom(CObjectFileStream& stream) {}
    virtual bool KeepsIndentation() const { return true; }
    virtual void ReadCustomProperties(const CRefString& name, const CRefString& value, CObjectFileStream& stream);
    virtual void WriteCustomXml(CObjectFileStream& stream) {}
    virtual void BeginRead() {}
    virtual void OnLoaded(void* holder) {}
    virtual void ResetToDefaults();                     // every property's default
    virtual void CopyCompatible(const CObject* source);
    virtual uint32_t GetObjectSize() const;
    virtual void Describe(CRefString& out, const char* strip) const;

    void InitPropertyDefaults();
    void DestroyProperties();
    bool IsKindOf(const CClassInfo* classInfo) const;
    CObject* CreateSameClass(uint32_t a, uint32_t b) const;
    CObject* Clone(uint32_t a, uint32_t b) const;
    CTreePropertyList* GetTreeProperties() const;
    bool IsEqual(const CObject* other) const;

    // Dynamic values.
    void* GetDynamicValue(const CProperty* property) const;
    bool HasDynamicValue(const CProperty* property) const;
    void* GetOrAddDynamicValue(const CProperty* property);
    void* AddDynamicValue(const CProperty* property);
    bool RemoveDynamicValue(const CProperty* property);
    CDynamicPropertyStore* GetDynamicStore() const { return m_DynamicStore; }
    CDynamicPropertyStore*& DynamicStoreField() { return m_DynamicStore; }

    // Text object files.
    void WriteText(CObjectFileStream& stream, bool withHeader);
    void WriteTagged(CObjectFileStream& stream);
    bool SaveToFile(const char* path, uint32_t flags);
    bool LoadFromFile(const char* path, uint32_t flags);
    bool ReadFromStream(CObjectFileStream& stream);
    bool ReadObjectBody(CObjectFileStream& stream, bool bodyOnly);
    // Binary object form: a marker, the class version and every property in class order. False
    // when a value had no binary form (the stream then holds that failure).
    bool WriteBinary(CObjectFileStream& stream);
    [[nodiscard]] bool ReadBinary(CObjectFileStream& stream);
    virtual void WriteCustomBinary(CObjectFileStream& stream) {}
    virtual bool ReadCustomBinary(CObjectFileStream& stream) { return true; }
    // Bit-packed form: per property one bit (1: equal to the reference's value, nothing follows),
    // else the value's own bits. A read answers false, and the message must be dropped, when the
    // reader failed. A write answers false, and the message must not be sent, when a value had no
    // bit-packed form.
    bool WriteNet(CBitWriter& writer, const CObject* reference);
    [[nodiscard]] bool ReadNet(CBitReader& reader);

    // Renders the object's canonical text, as SaveToFile would write it.
    void RenderText(std::string& out, uint32_t flags);

protected:
    CDynamicPropertyStore* m_DynamicStore = nullptr;

private:
    static void DeclareProperties(CClassInfo* info);
    friend class CClassRegistry;
};

// The class that no object satisfies: object-pointer holders use it as a required class.
class CClassThatCanNotBeConstructedOrDerivedFrom : public CObject {
public:
    static CClassInfo* GetStaticClassInfo();
    CClassInfo* GetClassInfo() const override;
};

// Creates the object named by the file's first line and reads it; null when the file does not open
// or does not read. With resave the file is rewritten when its canonical text differs and every line
// of it was understood.
// With a required class, a file that names another class (not derived from it) gives null and
// creates nothing.
CObject* CreateObjectFromFile(const char* path, uint32_t flags, bool resave, CObject** outObject,
                              const CClassInfo* requiredClass = nullptr);
