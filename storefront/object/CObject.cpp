// The root class: construction of property defaults, copies, comparison and dynamic values.
#include "storefront/object/CObject.h"

#include <algorithm>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CDynamicPropertiesProperty.h"
#include "storefront/object/CDynamicPropertyStore.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/CStringProperty.h"

void* CObject::operator new(size_t n) { return AllocBlock(n); }

void CObject::operator delete(void* p, size_t n) { FreeBlock(p, n); }

// Inside this constructor the virtual GetClassInfo resolves to CObject's own record, so only the
// root level's properties are constructed here.
CObject::CObject() { InitPropertyDefaults(); }

// The store is deleted and the pointer nulled before DestroyProperties, so the "Dynamic
// Properties" descriptor sees an empty field; as in the constructor, only CObject's own level is
// destroyed here.
CObject::~CObject() {
    delete m_DynamicStore;
    m_DynamicStore = nullptr;
    DestroyProperties();
}

void CObject::DeclareProperties(CClassInfo* info) {
    // Flags 0: an object's description shows its own values, not its count of dynamic values.
    info->AddProperty(new CDynamicPropertiesProperty("Dynamic Properties", OM_FIELD(CObject, m_DynamicStore),
                                                     OM_FIELD_OFFSET(CObject, m_DynamicStore), 0));
}

CClassInfo* CObject::GetStaticClassInfo() {
    static CClassInfo* s_record = nullptr;
    if (!s_record) {
        // Making the registry registers the root class, which may build this record already.
        CClassRegistry& registry = GetClassRegistry();
        // Checked again so that a record already built while the registry was being made is not
        // built a second time.
        if (!s_record) {
            CClassInfo::Build(&s_record, "CObject", 0.0f, CClassInfo::NoParent(), sizeof(CObject), true, nullptr,
                              nullptr, &CObject::DeclareProperties);
            // Every class accepts a "Comment" line, kept as a dynamic value.
            auto* comment = new CStringProperty("Comment", 0, sizeof(CRefString), 0, 1, "", nullptr);
            // The "Comment" descriptor is entered both in the registry's global tree list and in
            // the root class's tree.
            registry.GetGlobalTreeProperties().Add(comment, 0);
            AddPropertyToClassTree(s_record, comment, nullptr);
        }
    }
    return s_record;
}

CClassInfo* CObject::GetClassInfo() const { return GetStaticClassInfo(); }

CClassInfo* CClassThatCanNotBeConstructedOrDerivedFrom::GetStaticClassInfo() {
    static CClassInfo* s_record = nullptr;
    if (!s_record) {
        // Uses CObject's size and declares no properties, so it adds no fields to the root's.
        CClassInfo::Build(&s_record, "CClassThatCanNotBeConstructedOrDerivedFrom", 0.0f, CObject::GetStaticClassInfo(),
                          sizeof(CObject), true, nullptr, nullptr, nullptr);
    }
    return s_record;
}

CClassInfo* CClassThatCanNotBeConstructedOrDerivedFrom::GetClassInfo() const { return GetStaticClassInfo(); }

// Starts at the inherited count so that each class level constructs just the properties it
// introduced; e.g. with 1 inherited of 4, indices 1 to 3 are constructed.
void CObject::InitPropertyDefaults() {
    const CClassInfo* info = GetClassInfo();
    for (uint32_t i = info->GetInheritedCount(); i < info->GetPropertyCount(); ++i) info->GetProperty(i)->Construct(this);
}

void CObject::DestroyProperties() {
    const CClassInfo* info = GetClassInfo();
    for (uint32_t i = info->GetInheritedCount(); i < info->GetPropertyCount(); ++i) info->GetProperty(i)->Destroy(this);
}

void CObject::PostLoadFixup() {
    const CClassInfo* info = GetClassInfo();
    // Unlike construction and destruction, this, CopyFrom and ResetToDefaults walk every property
    // from index 0, inherited ones included.
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) info->GetProperty(i)->PostLoadFixup(this);
}

void CObject::CopyFrom(const CObject* source) {
    const CClassInfo* info = GetClassInfo();
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) info->GetProperty(i)->CopyFrom(this, source);
}

void CObject::ResetToDefaults() {
    const CClassInfo* info = GetClassInfo();
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) info->GetProperty(i)->SetToDefault(this);
}

uint32_t CObject::GetObjectSize() const { return GetClassInfo()->GetObjectSize(); }

bool CObject::IsKindOf(const CClassInfo* classInfo) const { return GetClassInfo()->IsDerivedFrom(classInfo); }

CObject* CObject::CreateSameClass(uint32_t a, uint32_t b) const { return GetClassInfo()->CreateInstance(a, b); }

// Null when the class cannot make an instance; otherwise the copy takes this object's values
// through CopyCompatible.
CObject* CObject::Clone(uint32_t a, uint32_t b) const {
    CObject* copy = CreateSameClass(a, b);
    if (copy) copy->CopyCompatible(this);
    return copy;
}

CTreePropertyList* CObject::GetTreeProperties() const { return GetClassInfo()->GetTreeProperties(); }

// Stops at the first property that differs; other's values are read through this object's own
// descriptors, each passed as its own counterpart.
bool CObject::IsEqual(const CObject* other) const {
    const CClassInfo* info = GetClassInfo();
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
        const CProperty* property = info->GetProperty(i);
        if (!property->ValuesEqual(this, other, property)) return false;
    }
    return true;
}

// Picks the class whose properties both share: the source's class when this object derives from
// it, else the nearest ancestor of the source that derives from this class or that this class
// derives from.
void CObject::CopyCompatible(const CObject* source) {
    if (!source) return;
    const CClassInfo* target = GetClassInfo();
    const CClassInfo* copyClass = nullptr;
    if (IsKindOf(source->GetClassInfo())) {
        copyClass = source->GetClassInfo();
    } else {
        for (const CClassInfo* c = source->GetClassInfo(); c; c = c->GetParent()) {
            if (c->IsDerivedFrom(target) || IsKindOf(c)) {
                copyClass = c;
                break;
            }
        }
    }
    if (!copyClass) return;
    if (!IsKindOf(copyClass) && !copyClass->IsDerivedFrom(target)) return;
    // Properties are matched by index, since a class's inherited properties come first. Example: a
    // derived object with 5 properties copying from its base with 3 copies indices 0 to 2 and
    // resets 3 and 4.
    const uint32_t n = std::min(target->GetPropertyCount(), copyClass->GetPropertyCount());
    for (uint32_t i = 0; i < n; ++i) target->GetProperty(i)->CopyValue(this, source, target->GetProperty(i));
    for (uint32_t i = n; i < target->GetPropertyCount(); ++i) target->GetProperty(i)->SetToDefault(this);
}

void CObject::Describe(CRefString& out, const char* strip) const {
    const CClassInfo* info = GetClassInfo();
    info->GetDisplayName(out, strip);
    out += " ";
    uint32_t added = 0;
    // At most two values follow the display name, taken only from properties with nonzero flags;
    // the name and each value are followed by one space, e.g. "Name v1 v2 ".
    for (uint32_t i = 0; i < info->GetPropertyCount() && added < 2; ++i) {
        const CProperty* property = info->GetProperty(i);
        if (!property->GetFlags()) continue;
        CRefString text;
        property->ValueToText(this, text);
        out += text;
        out += " ";
        ++added;
    }
}

// Null when no store exists yet; only GetOrAddDynamicValue and AddDynamicValue create one.
void* CObject::GetDynamicValue(const CProperty* property) const {
    return m_DynamicStore ? m_DynamicStore->Find(property) : nullptr;
}

bool CObject::HasDynamicValue(const CProperty* property) const { return GetDynamicValue(property) != nullptr; }

void* CObject::GetOrAddDynamicValue(const CProperty* property) {
    if (!m_DynamicStore) m_DynamicStore = new CDynamicPropertyStore();
    return m_DynamicStore->GetOrAdd(property);
}

void* CObject::AddDynamicValue(const CProperty* property) {
    if (!m_DynamicStore) m_DynamicStore = new CDynamicPropertyStore();
    return m_DynamicStore->Add(property);
}

// False without a store; no store is created just to remove.
bool CObject::RemoveDynamicValue(const CProperty* property) {
    return m_DynamicStore ? m_DynamicStore->Remove(property) : false;
}
