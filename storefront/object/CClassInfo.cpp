// Class records: construction with the computed version, property look-up and the class tree.
#include "storefront/object/CClassInfo.h"

#include <cstdint>

#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CProperty.h"

namespace {

// Shared by every class: reading a file whose lines follow the class's property order costs one
// comparison per line.
uint32_t s_findCursor = 0;

}  // namespace

// Only the registry's global list is built owning (true); each class's list is built non-owning in
// the CClassInfo constructor. Because of that, the same property can sit in many class lists but
// is deleted once, in reverse order of addition.
CTreePropertyList::~CTreePropertyList() {
    if (!m_owns) return;
    for (auto it = m_pairs.rbegin(); it != m_pairs.rend(); ++it) delete it->property;
}

// No duplicate check: adding the same property twice gives two pairs.
void CTreePropertyList::Add(CProperty* property, uint32_t extra) { m_pairs.push_back({property, extra}); }

const char* CTreePropertyList::GetItemName(uint32_t i) const {
    return i < m_pairs.size() ? m_pairs[i].property->GetName().c_str() : nullptr;
}

void CTreePropertyList::GetItemNameString(CRefString& out, uint32_t i) const {
    if (i < m_pairs.size()) out = m_pairs[i].property->GetName();
    else out.Empty();
}

// The hint is tried first, then a case-insensitive scan, and only then FindByFileName.
int32_t CTreePropertyList::FindIndexByName(const CRefString& name, int32_t hint) const {
    if (hint >= 0 && static_cast<uint32_t>(hint) < m_pairs.size() &&
        m_pairs[hint].property->GetName().CompareNoCase(name) == 0) {
        return hint;
    }
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].property->GetName().CompareNoCase(name) == 0) return static_cast<int32_t>(i);
    }
    return FindByFileName(name);
}

int32_t CTreePropertyList::FindIndexByName(const char* name, int32_t hint) const {
    // A null name is looked up as the empty string.
    return FindIndexByName(CRefString(name ? name : ""), hint);
}

// Every item name is tried before any alternative name, so a direct name match at a late index
// beats an alternative-name match at an earlier one.
CProperty* CTreePropertyList::Find(const CRefString& name) const {
    for (const Pair& p : m_pairs) {
        if (p.property->GetName().CompareNoCase(name) == 0) return p.property;
    }
    for (const Pair& p : m_pairs) {
        const CRefString& alt = p.property->GetAlternativeName();
        if (alt.HasText() && alt.CompareNoCase(name) == 0) return p.property;
    }
    return nullptr;
}

// An all-ones address used only as a marker to compare against and never dereferenced; it stays
// distinct from null, which Build reads as the root class.
CClassInfo* CClassInfo::NoParent() { return reinterpret_cast<CClassInfo*>(~static_cast<uintptr_t>(0)); }

CClassInfo::CClassInfo(const char* name, float version)
    : m_Name(name), m_Version(version), m_TreeProperties(new CTreePropertyList(false)) {}

// The properties here are clones made by Build or added by declare, so this record deletes them;
// the tree list it holds owns nothing.
CClassInfo::~CClassInfo() {
    for (auto it = m_Properties.rbegin(); it != m_Properties.rend(); ++it) delete *it;
    delete m_TreeProperties;
}

CClassInfo* CClassInfo::Build(CClassInfo** slot, const char* name, float declaredVersion, CClassInfo* parent,
                              uint32_t objectSize, bool isAbstract, ObjectFactory factory,
                              ObjectArrayFactory arrayFactory, DeclareFunction declare) {
    // The registry exists before any record, so that it outlives every object made from one.
    GetClassRegistry();
    auto* info = new CClassInfo(name, declaredVersion);
    if (parent == nullptr) parent = CObject::GetStaticClassInfo();
    if (parent == NoParent()) parent = nullptr;
    info->m_Parent = parent;
    if (parent) {
        parent->m_Children.push_back(info);
        const CTreePropertyList* inherited = parent->m_TreeProperties;
        for (uint32_t i = 0; i < inherited->GetCount(); ++i) {
            info->AddTreeProperty(inherited->GetProperty(i), inherited->GetExtra(i));
        }
    }
    info->m_ObjectSize = objectSize;
    // Set before the properties are cloned and declare runs, so a re-entrant getter sees this
    // record.
    if (slot) *slot = info;
    info->m_Abstract = isAbstract ? 1 : 0;
    info->m_Factory = factory;
    info->m_ArrayFactory = arrayFactory;
    if (parent) {
        info->m_Properties.reserve(parent->m_PropertyCount);
        // Parent properties are cloned, not shared, so each record deletes only its own copies.
        for (uint32_t i = 0; i < parent->m_PropertyCount; ++i) info->m_Properties.push_back(parent->m_Properties[i]->Clone());
        info->m_PropertyCount = info->m_InheritedCount = parent->m_PropertyCount;
    }
    if (declare) declare(info);
    // All in 32-bit float, as the versions are compared.
    float version = declaredVersion + 7.0f * static_cast<float>(info->m_PropertyCount - info->m_InheritedCount);
    if (parent) version = version + 3.0f * parent->m_Version;
    info->m_Version = version;
    return info;
}

// The count follows the vector size, so anything pushed past the inherited entries counts as this
// class's own.
void CClassInfo::AddProperty(CProperty* property) {
    m_Properties.push_back(property);
    m_PropertyCount = static_cast<uint32_t>(m_Properties.size());
}

CProperty* CClassInfo::GetLastProperty() const { return m_PropertyCount ? m_Properties[m_PropertyCount - 1] : nullptr; }

const char* CClassInfo::GetPropertyName(uint32_t i) const {
    return i < m_PropertyCount ? m_Properties[i]->GetName().c_str() : nullptr;
}

void CClassInfo::GetPropertyNameString(CRefString& out, uint32_t i) const {
    if (i < m_PropertyCount) out = m_Properties[i]->GetName();
    else out.Empty();
}

CProperty* CClassInfo::FindProperty(const CRefString& name, int32_t* outIndex) const {
    // The cursor is one value for all classes, so it may point past a smaller class's list and is
    // reset here. Reading A, B, C in order hits at cursor 0, then 1, then 2, one comparison each.
    if (s_findCursor >= m_PropertyCount) s_findCursor = 0;
    if (m_PropertyCount && m_Properties[s_findCursor]->GetName().CompareNoCase(name) == 0) {
        const uint32_t hit = s_findCursor++;
        if (outIndex) *outIndex = static_cast<int32_t>(hit);
        return m_Properties[hit];
    }
    for (uint32_t i = 0; i < m_PropertyCount; ++i) {
        if (m_Properties[i]->GetName().CompareNoCase(name) == 0) {
            // The next property in order becomes the first one tried on the next call.
            s_findCursor = i + 1;
            if (outIndex) *outIndex = static_cast<int32_t>(i);
            return m_Properties[i];
        }
    }
    // Alternative names are tried only after every main name, and a match here leaves the cursor
    // where it is.
    for (uint32_t i = 0; i < m_PropertyCount; ++i) {
        const CRefString& alt = m_Properties[i]->GetAlternativeName();
        if (alt.HasText() && alt.CompareNoCase(name) == 0) {
            if (outIndex) *outIndex = static_cast<int32_t>(i);
            return m_Properties[i];
        }
    }
    if (outIndex) *outIndex = -1;
    return nullptr;
}

CProperty* CClassInfo::FindPropertyByOldName(const CRefString& name) const {
    for (uint32_t i = 0; i < m_PropertyCount; ++i) {
        if (m_Properties[i]->MatchesName(name)) return m_Properties[i];
    }
    return nullptr;
}

bool CClassInfo::IsDerivedFrom(const CClassInfo* other) const {
    // A null class counts as an ancestor of every class.
    if (!other) return true;
    for (const CClassInfo* c = this; c; c = c->m_Parent) {
        if (c == other) return true;
    }
    return false;
}

bool CClassInfo::HasAliasName(const CRefString& name) const {
    for (const CRefString& alias : m_AliasNames) {
        if (alias.CompareNoCase(name) == 0) return true;
    }
    return false;
}

bool CClassInfo::IsIgnoredPropertyName(const CRefString& name) const {
    // Ignored names are gathered up the whole parent chain, so a name ignored by a base class is
    // ignored in all derived classes.
    for (const CClassInfo* c = this; c; c = c->m_Parent) {
        for (const CRefString& ignored : c->m_IgnoredNames) {
            if (ignored.CompareNoCase(name) == 0) return true;
        }
    }
    return false;
}

void CClassInfo::GetDisplayName(CRefString& out, const char* strip) const {
    const char* name = m_Name ? m_Name : "";
    // A leading 'C' is dropped only before an uppercase letter: "CButtonView" becomes
    // "ButtonView", while "Cat" stays as it is.
    if (name[0] == 'C' && name[1] >= 'A' && name[1] <= 'Z') ++name;
    out = name;
    // A name that equals strip in full is kept whole rather than reduced to nothing.
    if (!strip || !*strip || out.CompareNoCase(strip) == 0) return;
    // The suffix is tried first: "ButtonView" with "View" becomes "Button". Failing that, the
    // first occurrence anywhere is deleted.
    if (out.RemoveSuffixNoCase(strip)) return;
    CRefString key(strip);
    const int32_t at = out.FindNoCase(key);
    if (at >= 0) out.Delete(static_cast<uint32_t>(at), key.Length());
}

// The property goes to this class and then, recursively, to every class already derived from it.
// Classes built later pick it up from their parent's list in Build.
void CClassInfo::AddTreeProperty(CProperty* property, uint32_t extra) {
    property->MarkAddedToTree();
    m_TreeProperties->Add(property, extra);
    for (CClassInfo* child : m_Children) child->AddTreeProperty(property, extra);
}
