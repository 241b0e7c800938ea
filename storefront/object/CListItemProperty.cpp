// List-item properties: an index in the object, a name in the text.
#include "storefront/object/CListItemProperty.h"

#include "storefront/object/CResourceList.h"

#include <cstring>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ObjectFatal.h"

namespace {

const char kDefaultSource[] = "The Program EXE (C++ Source Code's default value)";

int32_t& IndexAt(void* value) { return *static_cast<int32_t*>(value); }
int32_t IndexAt(const void* value) { return *static_cast<const int32_t*>(value); }

// Only spaces, tabs, CR and LF count as blank; empty text is blank too, and so maps to index 0.
bool IsBlankText(const CRefString& text) {
    for (const char* p = text.c_str(); *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    }
    return true;
}

// The source named by the list's not-found report while defaults are looked up.
const CRefString& DefaultSource() {
    static const CRefString text(kDefaultSource);
    return text;
}

}  // namespace

CListItemPropertyBase::CListItemPropertyBase(const char* declaredName, uint32_t offset, uint32_t size, uint32_t,
                                             uint32_t flags, const char* defaultItem, Setter setter, uint8_t byteFlag)
    : CProperty(declaredName, nullptr, offset, size, flags), m_DefaultItem(defaultItem), m_ByteFlag(byteFlag),
      m_Setter(setter) {}

// Tries in order: blank text or no list gives 0; then an exact name; then adding the name when
// m_UseSecondaryFind is set; then a plain number when m_AcceptIndex is set; then the reporting
// look-up, or a second find-then-add.
int32_t CListItemPropertyBase::IndexFromText(const CObject* object, const CRefString& text) const {
    if (IsBlankText(text)) return 0;
    CNamedList* list = GetList(object);
    if (!list) return 0;
    // The list's reports name the property as well as the file.
    CRefString where(GetCurrentObjectFile());
    where += ":";
    where += m_Name;
    // The scope holds that location for every look-up below.
    CCurrentObjectFileScope scope(where);
    int32_t index = list->FindIndexByName(text, -1);
    if (index >= 0) return index;
    if (m_UseSecondaryFind) index = list->AddItem(text);
    if (index < 0 && m_AcceptIndex) {
        const int32_t n = text.ToInt();
        // The "0" test tells a literal 0 from text that is no number, since both read as 0: with 5
        // items, 3 is taken, while 7 and abc are not.
        if ((n != 0 || text.Compare("0") == 0) && n >= 0 && static_cast<uint32_t>(n) < list->GetCount()) index = n;
    }
    if (index >= 0) return index;
    if (!m_UseSecondaryFind) return list->FindIndexOrFail(text, -1);
    index = list->FindIndexByName(text, -1);
    return index >= 0 ? index : list->AddItem(text);
}

void CListItemPropertyBase::ValueFromTextAt(CObject* owner, void* value, const CRefString& text,
                                            CObjectFileStream* file) const {
    const int32_t index = IndexFromText(owner, text);
    if (owner && m_Setter) (owner->*m_Setter)(index);
    else IndexAt(value) = index;
    // Only file loads reach the alias step, and only when the stored index is 0.
    if (!file || !m_AliasList || !owner || IndexAt(value) != 0) return;
    // An object that is itself an item of the alias list takes the entry of its own list that has
    // the same name.
    const int32_t at = m_AliasList->IndexOfObject(owner);
    if (at < 0) return;
    CRefString name;
    m_AliasList->GetItemNameString(name, static_cast<uint32_t>(at));
    CNamedList* list = GetList(owner);
    const int32_t found = list ? list->FindIndexByName(name, -1) : -1;
    if (found >= 0) IndexAt(value) = found;
}

// No default item means index 0; otherwise the default text is read like a value but with no file,
// so the alias step never runs for defaults.
void CListItemPropertyBase::SetToDefaultAt(CObject* owner, void* value) const {
    if (!m_DefaultItem) {
        IndexAt(value) = 0;
        return;
    }
    CCurrentObjectFileScope scope(DefaultSource());
    ValueFromTextAt(owner, value, CRefString(m_DefaultItem), nullptr);
}

// orFail picks the reporting look-up; the quiet look-up may return -1 for a missing name. The list
// is fetched with no object.
int32_t CListItemPropertyBase::DefaultIndex(bool orFail) const {
    if (!m_DefaultItem) return 0;
    CNamedList* list = GetList(nullptr);
    if (!list) return 0;
    if (!orFail) return list->FindIndexByName(m_DefaultItem, -1);
    CCurrentObjectFileScope scope(DefaultSource());
    return list->FindIndexOrFail(m_DefaultItem, -1);
}

void CListItemPropertyBase::CopyValueAt(CObject*, void* dst, const void* src) const { IndexAt(dst) = IndexAt(src); }

bool CListItemPropertyBase::ValuesEqualAt(const void* a, const void* b) const { return IndexAt(a) == IndexAt(b); }

// IsDefaultAt reports a missing default; ShouldSaveAt looks it up quietly and saves anyway when
// m_SaveAlways is set.
bool CListItemPropertyBase::IsDefaultAt(const void* value) const { return IndexAt(value) == DefaultIndex(true); }

bool CListItemPropertyBase::ShouldSaveAt(const void* value) const {
    return m_SaveAlways || IndexAt(value) != DefaultIndex(false);
}

void CListItemPropertyBase::ValueToTextAt(const void* value, CRefString& out) const {
    out.Empty();
    CNamedList* list = GetList(nullptr);
    const int32_t index = IndexAt(value);
    // An index the list does not hold (read from a file, or left by a failed look-up) has no name.
    if (!list || index < 0 || static_cast<uint32_t>(index) >= list->GetCount()) return;
    list->GetItemNameString(out, static_cast<uint32_t>(index));
    // With m_FileNameOnly, the name is cut after its last / or \, so tools\saws/hand becomes hand.
    if (!m_FileNameOnly) return;
    const char* name = out.c_str();
    const char* part = name;
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\') part = p + 1;
    }
    if (part != name) {
        // The tail is copied out first because part points into out's own text.
        CRefString tail(part);
        out = tail;
    }
}

void CListItemPropertyBase::PostLoadFixup(CObject* object) const {
    CNamedList* list = GetList(object);
    const int32_t index = IndexAt(FieldOf(object));
    // Only an index the list holds is prepared.
    if (list && index >= 0 && static_cast<uint32_t>(index) < list->GetCount()) list->PrepareItem(static_cast<uint32_t>(index));
}

// The list is fixed at construction and kept in m_List.
CListItemProperty::CListItemProperty(const char* declaredName, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                                     CNamedList* list, uint32_t flags, const char* defaultItem, Setter setter,
                                     uint8_t byteFlag)
    : CListItemPropertyBase(declaredName, offset, size, offsetAgain, flags, defaultItem, setter, byteFlag),
      m_List(list) {}
