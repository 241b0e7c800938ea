// The class registry and the object model's own classes.
#include "storefront/object/CClassRegistry.h"

#include <cstdio>

#include "platform/libs/Module.h"
#include "storefront/core/text/CLocalizedString.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// The user-visible texts of a failed creation, made on first use.
const CLocalizedString& FatalCaption() {
    // Function-local statics, so the texts are built on the first failed creation and not at
    // start-up.
    static const CLocalizedString text("FATAL ERROR!", "Caption of the message shown when a data file names a class "
                                                       "that cannot be created");
    return text;
}

const CLocalizedString& CorruptedText() {
    static const CLocalizedString text(
        "The executable or data file appears to have become corrupted. Please reinstall the product, or contact the "
        "vendor for assistance.",
        "Shown when a data file names a class that cannot be created");
    return text;
}

void ReleaseModule(void* module) { FreeLibrary(module); }

CClassRegistry::ModuleReleaser s_releaser = &ReleaseModule;

}  // namespace

// Passing null puts back the default, which calls FreeLibrary.
void CClassRegistry::SetModuleReleaser(ModuleReleaser releaser) { s_releaser = releaser ? releaser : &ReleaseModule; }

CClassRegistry::CClassRegistry() : m_treeProperties(new CTreePropertyList(true)) {}

// Before each module is released, it is cleared on this record and on every later record that
// shares it. That way a module shared by several classes is released once. Records are deleted
// next, then the owning tree list.
CClassRegistry::~CClassRegistry() {
    for (size_t i = 0; i < m_records.size(); ++i) {
        void* module = m_records[i]->GetModule();
        if (!module) continue;
        for (size_t j = i; j < m_records.size(); ++j) {
            if (m_records[j]->GetModule() == module) m_records[j]->SetModule(nullptr);
        }
        s_releaser(module);
    }
    for (CClassInfo* record : m_records) delete record;
    delete m_treeProperties;
}

bool CClassRegistry::Register(CClassInfo* record, void* module) {
    if (!record) return false;
    int32_t index = -1;
    CClassInfo* existing = Find(record->GetName(), &index);
    if (existing) {
        // Only a strictly greater version replaces the existing record; an equal version, or a
        // comparison that fails as with NaN, leaves everything unchanged.
        if (!(record->GetVersion() > existing->GetVersion())) return false;
        RemoveAt(static_cast<uint32_t>(index));
    }
    record->SetModule(module);
    m_records.push_back(record);
    m_sorted = false;
    return true;
}

// The loop keeps the last match, not the first. Alias names are consulted only when no class name
// matches.
CClassInfo* CClassRegistry::FindOnce(const char* name, int32_t* outIndex) const {
    const CRefString key(name ? name : "");
    int32_t found = -1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (key.CompareNoCase(m_records[i]->GetName()) == 0) found = static_cast<int32_t>(i);
    }
    if (found < 0) {
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (m_records[i]->HasAliasName(key)) found = static_cast<int32_t>(i);
        }
    }
    if (outIndex) *outIndex = found;
    return found < 0 ? nullptr : m_records[static_cast<size_t>(found)];
}

CClassInfo* CClassRegistry::Find(const char* name, int32_t* outIndex) const {
    CClassInfo* record = FindOnce(name, outIndex);
    // A miss on "Button" is retried as "CButton"; a name already starting with 'C' gets no retry.
    if (record || !name || name[0] == 'C') return record;
    CRefString prefixed;
    prefixed.Format("C%s", name);
    return FindOnce(prefixed.c_str(), outIndex);
}

CObject* CClassRegistry::CreateObject(const char* name, uint32_t a, uint32_t b) const {
    CClassInfo* record = Find(name, nullptr);
    CObject* object = (record && !record->IsAbstract()) ? record->CreateInstance(a, b) : nullptr;
    // Both an unknown class and an abstract one end here, and so does a factory that yields null.
    if (!object) FatalObjectError(FatalCaption().c_str(), CorruptedText().c_str());
    return object;
}

void CClassRegistry::RemoveAt(uint32_t index) {
    if (index >= m_records.size()) return;
    CClassInfo* record = m_records[index];
    void* module = record->GetModule();
    // The module is cleared on the record first, because the record is still in the list while the
    // sharing scan runs; it is released only if no other record still holds it.
    record->SetModule(nullptr);
    if (module) {
        bool shared = false;
        for (CClassInfo* other : m_records) shared = shared || other->GetModule() == module;
        if (!shared) s_releaser(module);
    }
    m_records.erase(m_records.begin() + index);
}

const char* CClassRegistry::GetItemName(uint32_t index) const {
    return index < m_records.size() ? m_records[index]->GetName() : nullptr;
}

void CClassRegistry::GetItemNameString(CRefString& out, uint32_t index) const {
    if (index < m_records.size()) out = m_records[index]->GetName();
    else out.Empty();
}

// The hint is ignored; the search is always the full Find.
int32_t CClassRegistry::FindIndexByName(const CRefString& name, int32_t) const {
    int32_t index = -1;
    Find(name.c_str(), &index);
    return index;
}

int32_t CClassRegistry::FindIndexByName(const char* name, int32_t) const {
    int32_t index = -1;
    Find(name, &index);
    return index;
}

namespace {

// The object model's own classes are registered explicitly when the registry is made, so that a
// statically linked program keeps them even though no code names their registrars.
void RegisterObjectModelClasses(CClassRegistry& registry) {
    registry.Register(CObject::GetStaticClassInfo(), nullptr);
    registry.Register(CClassThatCanNotBeConstructedOrDerivedFrom::GetStaticClassInfo(), nullptr);
}

CClassRegistry* s_registry = nullptr;

// Its static instance's destructor deletes the registry at program exit.
struct RegistryOwner {
    ~RegistryOwner() {
        delete s_registry;
        s_registry = nullptr;
    }
};

}  // namespace

CClassRegistry& GetClassRegistry() {
    static RegistryOwner owner;
    if (!s_registry) {
        // s_registry is assigned before registering, so a record getter that calls Build, which
        // calls GetClassRegistry again, gets this registry rather than a second one.
        s_registry = new CClassRegistry();
        RegisterObjectModelClasses(*s_registry);
    }
    return *s_registry;
}

// The getter is called here, so the class's record is built when the registrar is constructed.
CClassRegistrar::CClassRegistrar(CClassInfo* (*getter)()) { GetClassRegistry().Register(getter(), nullptr); }
