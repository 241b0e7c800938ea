// One record per class of the object model: name, computed version, parent and children, object
// size, factories and the ordered list of the class's persistent properties.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/text/CRefString.h"

class CObject;
class CProperty;

using ObjectFactory = CObject* (*)(uint32_t a, uint32_t b);
using ObjectArrayFactory = CObject* (*)(uint32_t a, uint32_t b, uint32_t c);
using ObjectArrayDeleter = void (*)(CObject* block);
class CClassInfo;
using DeclareFunction = void (*)(CClassInfo* classInfo);

// {property, extra} pairs added to a class and to every class derived from it. The one global list
// owns its properties; the per-class lists only point at them.
class CTreePropertyList : public CNamedList {
public:
    explicit CTreePropertyList(bool owns) : m_owns(owns) {}
    ~CTreePropertyList() override;

    void Add(CProperty* property, uint32_t extra);
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_pairs.size()); }
    CProperty* GetProperty(uint32_t i) const { return i < m_pairs.size() ? m_pairs[i].property : nullptr; }
    uint32_t GetExtra(uint32_t i) const { return i < m_pairs.size() ? m_pairs[i].extra : 0; }
    const char* GetItemName(uint32_t i) const override;
    void GetItemNameString(CRefString& out, uint32_t i) const override;
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    int32_t FindIndexByName(const char* name, int32_t hint) const override;
    // By item name, else by each property's alternative name; without regard to case.
    CProperty* Find(const CRefString& name) const;

private:
    struct Pair {
        CProperty* property;
        uint32_t extra;
    };
    std::vector<Pair> m_pairs;
    bool m_owns;
};

// As a named list, a record's items are its properties.
class CClassInfo : public CSortableNamedList {
public:
    // The parent argument of Build: null means the root class's record; NoParent() means none.
    static CClassInfo* NoParent();

    // Builds a record on first use of a class: stores it in *slot before the declare function runs,
    // so that the class's record getter reached again from there answers this record.
    static CClassInfo* Build(CClassInfo** slot, const char* name, float declaredVersion, CClassInfo* parent,
                             uint32_t objectSize, bool isAbstract, ObjectFactory factory,
                             ObjectArrayFactory arrayFactory, DeclareFunction declare);
    ~CClassInfo() override;

    // Properties.
    void AddProperty(CProperty* property);
    CProperty* GetLastProperty() const;
    uint32_t GetPropertyCount() const { return m_PropertyCount; }
    uint32_t GetInheritedCount() const { return m_InheritedCount; }
    CProperty* GetProperty(uint32_t i) const { return i < m_PropertyCount ? m_Properties[i] : nullptr; }
    const char* GetPropertyName(uint32_t i) const;  // null out of range
    void GetPropertyNameString(CRefString& out, uint32_t i) const;  // empty out of range
    CProperty* FindProperty(const CRefString& name, int32_t* outIndex) const;
    CProperty* FindPropertyByOldName(const CRefString& name) const;

    uint32_t GetCount() const override { return m_PropertyCount; }
    const char* GetItemName(uint32_t i) const override { return GetPropertyName(i); }
    void GetItemNameString(CRefString& out, uint32_t i) const override { GetPropertyNameString(out, i); }

    // Identity and the class tree.
    const char* GetName() const { return m_Name; }
    float GetVersion() const { return m_Version; }
    CClassInfo* GetParent() const { return m_Parent; }
    uint32_t GetChildCount() const { return static_cast<uint32_t>(m_Children.size()); }
    CClassInfo* GetChild(uint32_t i) const { return i < m_Children.size() ? m_Children[i] : nullptr; }
    bool IsDerivedFrom(const CClassInfo* other) const;
    bool IsAbstract() const { return m_Abstract != 0; }
    uint32_t GetObjectSize() const { return m_ObjectSize; }
    void* GetModule() const { return m_Module; }
    void SetModule(void* module) { m_Module = module; }
    const CRefString& GetDescription() const { return m_Description; }
    void SetDescription(const CRefString& text) { m_Description = text; }
    bool IsStrict() const { return m_Strict != 0; }
    void SetStrict(bool on) { m_Strict = on ? 1 : 0; }
    void GetDisplayName(CRefString& out, const char* strip) const;

    // Alias names and names the reader skips without complaint.
    void AddAliasName(const CRefString& name) { m_AliasNames.push_back(name); }
    bool HasAliasName(const CRefString& name) const;
    void AddIgnoredPropertyName(const CRefString& name) { m_IgnoredNames.push_back(name); }
    bool IsIgnoredPropertyName(const CRefString& name) const;

    // Tree properties.
    CTreePropertyList* GetTreeProperties() const { return m_TreeProperties; }
    void AddTreeProperty(CProperty* property, uint32_t extra);

    // Objects.
    CObject* CreateInstance(uint32_t a, uint32_t b) const { return m_Factory ? m_Factory(a, b) : nullptr; }
    // An array of c objects by value (null when the class makes none or c is 0); element i lies at
    // the block + i x the object size, and the block goes back through DeleteArray.
    CObject* CreateArray(uint32_t a, uint32_t b, uint32_t c) const {
        return m_ArrayFactory && c ? m_ArrayFactory(a, b, c) : nullptr;
    }
    void DeleteArray(CObject* block) const {
        if (block && m_ArrayDeleter) m_ArrayDeleter(block);
    }
    void SetArrayDeleter(ObjectArrayDeleter deleter) { m_ArrayDeleter = deleter; }

private:
    CClassInfo(const char* name, float version);

    std::vector<CProperty*> m_Properties;
    const char* m_Name;
    float m_Version;
    CRefString m_Description;
    uint8_t m_Strict = 0;
    void* m_Module = nullptr;
    CClassInfo* m_Parent = nullptr;
    std::vector<CClassInfo*> m_Children;
    CTreePropertyList* m_TreeProperties;
    uint32_t m_PropertyCount = 0;
    uint32_t m_InheritedCount = 0;
    uint8_t m_Abstract = 0;
    uint32_t m_ObjectSize = 0;
    std::vector<CRefString> m_AliasNames;
    std::vector<CRefString> m_IgnoredNames;
    ObjectFactory m_Factory = nullptr;
    ObjectArrayFactory m_ArrayFactory = nullptr;
    ObjectArrayDeleter m_ArrayDeleter = nullptr;
};
