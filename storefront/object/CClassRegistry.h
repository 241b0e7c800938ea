// The process-wide registry of class records, by name, and the creation of objects by class name.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/text/CRefString.h"

class CClassInfo;
class CObject;
class CTreePropertyList;

// As a named list, the registry's items are the class names in registration order.
class CClassRegistry : public CNamedList {
public:
    CClassRegistry();
    ~CClassRegistry() override;

    // False (and nothing changed) when a record of that name with an equal or newer version exists.
    bool Register(CClassInfo* record, void* module);
    // Without regard to case, then by alias names; a name without its leading "C" is tried as "C"
    // + name. Null and index -1 when unknown.
    CClassInfo* Find(const char* name, int32_t* outIndex) const;
    CClassInfo* Find(const CRefString& name, int32_t* outIndex) const { return Find(name.c_str(), outIndex); }
    // An unknown or abstract class ends the process (null only under a fatal-error hook).
    CObject* CreateObject(const char* name, uint32_t a, uint32_t b) const;
    // Removes the entry; the record itself is not deleted.
    void RemoveAt(uint32_t index) override;
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_records.size()); }
    CClassInfo* GetAt(uint32_t index) const { return index < m_records.size() ? m_records[index] : nullptr; }
    const char* GetItemName(uint32_t index) const override;
    void GetItemNameString(CRefString& out, uint32_t index) const override;
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    int32_t FindIndexByName(const char* name, int32_t hint) const override;

    // Holds every property ever added to a class tree, and deletes them after the records.
    CTreePropertyList& GetGlobalTreeProperties() { return *m_treeProperties; }

    // How a plug-in module is given back when its last class goes (tests watch it).
    using ModuleReleaser = void (*)(void* module);
    static void SetModuleReleaser(ModuleReleaser releaser);

private:
    CClassInfo* FindOnce(const char* name, int32_t* outIndex) const;

    std::vector<CClassInfo*> m_records;
    bool m_sorted = false;
    CTreePropertyList* m_treeProperties;
};

// The registry, made on first use (with the object model's own classes registered) and destroyed at
// exit.
CClassRegistry& GetClassRegistry();

// A static object per class: registers the class's record with module 0 at start-up.
class CClassRegistrar {
public:
    explicit CClassRegistrar(CClassInfo* (*getter)());
};
