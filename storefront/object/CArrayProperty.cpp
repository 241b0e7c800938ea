// Array properties: storage and capacity rules, copies, comparison and the nested "Array" text block.
#include "storefront/object/CArrayProperty.h"

#include <cstdlib>
#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// Skips spaces, tabs and line breaks; p must point into a NUL-terminated string.
const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

// Element descriptors are declared at offset 0, so an element's address serves as its "object"
// for the operations that only locate the field through it.
const CObject* AsObject(const void* element) { return static_cast<const CObject*>(element); }
CObject* AsObject(void* element) { return static_cast<CObject*>(element); }

// A count taken from a file: negative counts are empty, huge ones are cut to the file bound.
uint32_t FileCount(int32_t n) {
    // For example, -5 gives 0, and any value above kMaxFileCount gives kMaxFileCount.
    if (n <= 0) return 0;
    const uint32_t u = static_cast<uint32_t>(n);
    return u > CArrayProperty::kMaxFileCount ? CArrayProperty::kMaxFileCount : u;
}

}  // namespace

// The element size comes from the element property's region size. The element property is owned:
// the destructor deletes it and the copy constructor clones it. The unnamed size parameters are
// not used.
CArrayProperty::CArrayProperty(const char* declaredName, uint32_t countOffset, uint32_t countSize, uint32_t,
                               uint32_t capacityOffset, uint32_t capacitySize, uint32_t, uint32_t dataOffset,
                               uint32_t dataSize, uint32_t, uint32_t containerOffset, uint32_t containerSize,
                               uint32_t, const char* memberName, bool useBlockAllocator,
                               CProperty* elementProperty, uint32_t flags, const CNamedList* nameList)
    : CProperty(declaredName, nullptr, countOffset, countSize, flags), m_CapacityOffset(capacityOffset),
      m_CapacitySize(capacitySize), m_DataOffset(dataOffset), m_DataSize(dataSize),
      m_ElementProperty(elementProperty), m_ElementSize(elementProperty ? elementProperty->GetRegionSize() : 0),
      m_NameList(nameList), m_UseBlockAllocator(useBlockAllocator ? 1 : 0) {
    SetRegion(containerOffset, containerSize);
    if (memberName) SetMemberName(CRefString(memberName));
    if (m_ElementProperty) m_ElementProperty->SetStandalone(false);
}

CArrayProperty::CArrayProperty(const CArrayProperty& other)
    : CProperty(other), m_CapacityOffset(other.m_CapacityOffset), m_CapacitySize(other.m_CapacitySize),
      m_DataOffset(other.m_DataOffset), m_DataSize(other.m_DataSize),
      m_ElementProperty(other.m_ElementProperty ? other.m_ElementProperty->Clone() : nullptr),
      m_ElementSize(other.m_ElementSize), m_NameList(other.m_NameList),
      m_UseBlockAllocator(other.m_UseBlockAllocator), m_WriteItemCount(other.m_WriteItemCount),
      m_BlockForm(other.m_BlockForm), m_ItemHeader(other.m_ItemHeader) {}

CArrayProperty::~CArrayProperty() { delete m_ElementProperty; }

// The count is the 32-bit word at this property's field. The block pointer sits at m_DataOffset,
// and the capacity, when one is kept, sits at m_CapacityOffset.
uint32_t& CArrayProperty::CountWord(CObject* object) const { return *static_cast<uint32_t*>(FieldOf(object)); }

char*& CArrayProperty::BlockWord(CObject* object) const {
    return *reinterpret_cast<char**>(reinterpret_cast<char*>(object) + m_DataOffset);
}

const char* CArrayProperty::BlockOf(const CObject* object) const {
    return *reinterpret_cast<char* const*>(reinterpret_cast<const char*>(object) + m_DataOffset);
}

uint32_t CArrayProperty::GetCount(const CObject* object) const {
    return *static_cast<const uint32_t*>(FieldOf(object));
}

// A capacity offset of 0 means no capacity word is kept, so the capacity is the count.
uint32_t CArrayProperty::GetCapacity(const CObject* object) const {
    if (!m_CapacityOffset) return GetCount(object);
    uint32_t capacity = 0;
    std::memcpy(&capacity, reinterpret_cast<const char*>(object) + m_CapacityOffset, sizeof capacity);
    return capacity;
}

// An index at or past the count gives null.
void* CArrayProperty::GetElement(CObject* object, uint32_t i) const {
    if (i >= GetCount(object)) return nullptr;
    return BlockWord(object) + static_cast<size_t>(i) * m_ElementSize;
}

const void* CArrayProperty::GetElement(const CObject* object, uint32_t i) const {
    if (i >= GetCount(object)) return nullptr;
    return BlockOf(object) + static_cast<size_t>(i) * m_ElementSize;
}

// Element blocks hold raw storage: the array itself constructs, moves and destroys each element, so
// the block never runs element constructors or destructors of its own.
void* CArrayProperty::AllocElements(uint32_t capacity) const {
    // A capacity of zero allocates nothing and gives null.
    if (!capacity) return nullptr;
    const size_t bytes = static_cast<size_t>(capacity) * m_ElementSize;
    return m_UseBlockAllocator ? AllocBlock(bytes) : std::malloc(bytes);
}

// capacity must be the one the block was allocated with, since the block allocator is given the
// byte size when freeing.
void CArrayProperty::FreeElements(void* block, uint32_t capacity) const {
    if (!block) return;
    if (m_UseBlockAllocator) FreeBlock(block, static_cast<size_t>(capacity) * m_ElementSize);
    else std::free(block);
}

// Zeroes the slot, builds the element value in place and then applies its default.
void CArrayProperty::NewElement(char* at) const {
    std::memset(at, 0, m_ElementSize);
    m_ElementProperty->ConstructValue(at);
    m_ElementProperty->SetToDefaultAt(nullptr, at);
}

// Changes the count to n, inserting or removing elements at position. Elements before position
// keep their index, and later ones shift by the difference. It returns false, with the array
// unchanged, when there is no element property, when the element size is zero or when the size is
// out of range.
bool CArrayProperty::SetCount(CObject* object, uint32_t n, int32_t position, bool keepExact) const {
    if (!m_ElementProperty || !m_ElementSize) return false;
    uint32_t& count = CountWord(object);
    const uint32_t old = count;
    if (n == old) return true;
    const uint32_t cap = GetCapacity(object);
    const uint32_t limit = n < old ? n : old;
    // A negative position, or one past min(old, n), means the end. For example, with old 5, n 3
    // and position 4, at is 3, so elements 3 and 4 are removed.
    const uint32_t at = (position < 0 || static_cast<uint32_t>(position) > limit) ? limit
                                                                                   : static_cast<uint32_t>(position);
    uint64_t wanted = n;
    // When a capacity word is kept and keepExact is false: growing past the capacity sets it to
    // 2n, for example 8→9 elements gives 18. Shrinking below a sixteenth of a capacity of at least
    // 21 trims to n + n/16, for example capacity 320 and n 10 gives 10. Otherwise the capacity
    // stays. Without a capacity word the block always holds exactly n elements.
    if (m_CapacityOffset && !keepExact) {
        if (n > cap) wanted = 2ull * n;
        else if (n < (cap >> 4) && cap >= 21) wanted = n + n / 16;
        else wanted = cap;
    }
    // Requests above a 32-bit count or 2^40 bytes fail before anything is touched.
    if (wanted > UINT32_MAX || wanted * m_ElementSize > (1ull << 40)) return false;
    const uint32_t newCap = static_cast<uint32_t>(wanted);
    const size_t size = m_ElementSize;
    char* block = BlockWord(object);
    auto slot = [size](char* base, uint32_t i) { return base + static_cast<size_t>(i) * size; };

    // On reallocation, elements move from the old block into the new one. Elements before at keep
    // their slots, later ones are shifted by the number added or removed, and removed ones are
    // destroyed before the old block is freed.
    if (newCap != cap) {
        char* fresh = static_cast<char*>(AllocElements(newCap));
        if (newCap && !fresh) return false;
        if (n < old) {
            const uint32_t removed = old - n;
            for (uint32_t i = 0; i < at; ++i) m_ElementProperty->MoveValue(slot(fresh, i), slot(block, i));
            for (uint32_t i = at; i < n; ++i) m_ElementProperty->MoveValue(slot(fresh, i), slot(block, i + removed));
            for (uint32_t i = at; i < at + removed; ++i) m_ElementProperty->DestroyValue(slot(block, i));
        } else {
            const uint32_t added = n - old;
            for (uint32_t i = 0; i < at; ++i) m_ElementProperty->MoveValue(slot(fresh, i), slot(block, i));
            for (uint32_t i = at; i < old; ++i) m_ElementProperty->MoveValue(slot(fresh, i + added), slot(block, i));
            for (uint32_t i = at; i < at + added; ++i) NewElement(slot(fresh, i));
        }
        FreeElements(block, cap);
        BlockWord(object) = fresh;
    } else if (n < old) {
        const uint32_t removed = old - n;
        for (uint32_t i = at; i < at + removed; ++i) m_ElementProperty->DestroyValue(slot(block, i));
        for (uint32_t i = at; i < n; ++i) m_ElementProperty->MoveValue(slot(block, i), slot(block, i + removed));
    } else {
        const uint32_t added = n - old;
        // Growing in place moves from the end backwards, so no element is overwritten before it
        // has moved. For example, with old 3, 2 added at 1: element 2 moves to 4 and element 1
        // moves to 3, then slots 1 and 2 get new elements.
        for (uint32_t i = old; i-- > at;) m_ElementProperty->MoveValue(slot(block, i + added), slot(block, i));
        for (uint32_t i = at; i < at + added; ++i) NewElement(slot(block, i));
    }
    // The count and capacity words are written only after every move is done.
    count = n;
    if (m_CapacityOffset) std::memcpy(reinterpret_cast<char*>(object) + m_CapacityOffset, &newCap, sizeof newCap);
    return true;
}

// Sets up an empty array without freeing anything; Destroy uses it to reset after freeing.
void CArrayProperty::Construct(CObject* object) const {
    BlockWord(object) = nullptr;
    CountWord(object) = 0;
    if (m_CapacityOffset) std::memset(reinterpret_cast<char*>(object) + m_CapacityOffset, 0, sizeof(uint32_t));
}

// The capacity is read before the loop, because Construct at the end zeroes it and FreeElements
// needs the original.
void CArrayProperty::Destroy(CObject* object) const {
    const uint32_t cap = GetCapacity(object);
    char* block = BlockWord(object);
    for (uint32_t i = 0; i < GetCount(object); ++i)
        m_ElementProperty->DestroyValue(block + static_cast<size_t>(i) * m_ElementSize);
    FreeElements(block, cap);
    Construct(object);
}

// With a name list, the default holds one default element per name.
void CArrayProperty::SetToDefault(CObject* object) const {
    SetCount(object, 0);
    if (m_NameList) SetCount(object, m_NameList->GetCount());
}

// A null srcProperty means src uses this same layout. Copying an object onto itself is skipped,
// because clearing dst first would empty the source. If the resize fails, dst is left empty.
void CArrayProperty::CopyValue(CObject* dst, const CObject* src, const CProperty* srcProperty) const {
    const auto* from = srcProperty ? static_cast<const CArrayProperty*>(srcProperty) : this;
    if (dst == src && from == this) return;
    SetCount(dst, 0);
    const uint32_t n = from->GetCount(src);
    if (!SetCount(dst, n)) return;
    for (uint32_t i = 0; i < n; ++i)
        m_ElementProperty->CopyValueAt(nullptr, GetElement(dst, i), from->GetElement(src, i));
}

// Arrays are equal when their counts match and every pair of elements at the same index compares
// equal.
bool CArrayProperty::ValuesEqual(const CObject* a, const CObject* b, const CProperty* propertyB) const {
    const auto* other = propertyB ? static_cast<const CArrayProperty*>(propertyB) : this;
    const uint32_t n = GetCount(a);
    if (n != other->GetCount(b)) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!m_ElementProperty->ValuesEqualAt(GetElement(a, i), other->GetElement(b, i))) return false;
    return true;
}

bool CArrayProperty::IsDefault(const CObject* object) const { return GetCount(object) == 0; }

bool CArrayProperty::ShouldSave(const CObject* object) const { return GetCount(object) != 0 || GetSaveAlways(); }

// As a plain value, an array's text is only its count.
void CArrayProperty::ValueToText(const CObject* object, CRefString& out) const {
    out.Format("%d", static_cast<int32_t>(GetCount(object)));
}

void CArrayProperty::ValueFromText(CObject* object, const CRefString& text, CObjectFileStream* file) const {
    ReadEntry(object, CRefString(), text, file, -1);
}

// Used when no file is given: the parsed count, clamped by FileCount, becomes the new size.
void CArrayProperty::SetFromText(CObject* object, const CRefString& text) const {
    SetCount(object, FileCount(text.ToInt()));
}

// The value-record forms have no meaning for a whole container; the object forms above are used.
void CArrayProperty::SetToDefaultAt(CObject*, void*) const {}
// These element-level forms do nothing for the container and leave out empty.
void CArrayProperty::CopyValueAt(CObject*, void*, const void*) const {}
void CArrayProperty::ValueToTextAt(const void*, CRefString& out) const { out.Empty(); }
void CArrayProperty::ValueFromTextAt(CObject*, void*, const CRefString&, CObjectFileStream*) const {}

// The name prefix is written only in block form; otherwise each element writes its own prefix in
// WriteValue.
void CArrayProperty::WriteNamePrefix(const CObject* object, CObjectFileStream& file) const {
    if (m_BlockForm) CProperty::WriteNamePrefix(object, file);
}

// Block form wraps the items in an "Array" line and an indented block in braces. Named arrays
// write name=value per index; default elements are left out unless the file's IdsOff is set.
// Unnamed arrays write each element with its own name prefix, after an Item Count line when
// m_WriteItemCount is set.
void CArrayProperty::WriteValue(const CObject* object, CObjectFileStream& file) const {
    if (m_BlockForm) {
        file.WriteLine("Array");
        file.WriteLine("{");
        file.Indent();
    }
    const uint32_t n = GetCount(object);
    if (!m_NameList && m_WriteItemCount) {
        CRefString line;
        line.Format("%s=%d", "Item Count", static_cast<int32_t>(n));
        file.WriteLine(line);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const void* element = GetElement(object, i);
        if (m_ItemHeader.HasText()) file.WriteLine(m_ItemHeader);
        if (m_NameList) {
            // Elements past the end of the name list have no name and are not written.
            if (i >= m_NameList->GetCount()) continue;
            if (!file.IdsOff() && m_ElementProperty->IsDefaultAt(element)) continue;
            file.Write(m_NameList->GetItemName(i));
            file.Write("=");
        } else {
            m_ElementProperty->WriteNamePrefix(AsObject(element), file);
        }
        m_ElementProperty->WriteValueAt(element, file);
    }
    if (m_BlockForm) {
        file.Outdent();
        file.WriteLine("}");
    }
}

void CArrayProperty::WriteXml(const CObject* object, CObjectFileStream& file) const {
    for (uint32_t i = 0; i < GetCount(object); ++i) m_ElementProperty->WriteXml(AsObject(GetElement(object, i)), file);
}

// An entry named for another property, or whose text is not "Array", appends one element parsed
// from the text, up to kMaxFileCount. An "Array" text starts a block that ReadArrayBlock reads.
void CArrayProperty::ReadEntry(CObject* object, const CRefString& entryName, const CRefString& text,
                               CObjectFileStream* file, int32_t position) const {
    if (!file) {
        SetFromText(object, text);
        return;
    }
    const bool foreign = entryName.HasText() && entryName.CompareNoCase(GetName()) != 0 &&
                         entryName.CompareNoCase(GetAlternativeName()) != 0;
    if (foreign || CRefString(SkipBlanks(text.c_str())).CompareNoCase("Array") != 0) {
        const uint32_t n = GetCount(object);
        if (n >= kMaxFileCount || !SetCount(object, n + 1)) return;
        m_ElementProperty->ValueFromTextAt(nullptr, GetElement(object, n), text, file);
        return;
    }
    ReadArrayBlock(object, *file);
}

// Named arrays keep their size and fill elements by name. Unnamed arrays are cleared, then filled
// in order. Nested braces are only counted to find the matching closing one, so lines inside them
// are parsed as if at the top level. Reading stops at a blank line, at the closing brace at depth
// 0 or at the end of the file.
void CArrayProperty::ReadArrayBlock(CObject* object, CObjectFileStream& file) const {
    if (!m_NameList) SetCount(object, 0);
    CRefString line;
    // The first line is taken to be the opening brace and is not checked.
    file.ReadLine(line);  // "{"
    uint32_t depth = 0;
    uint32_t next = 0;
    while (file.ReadLine(line)) {
        const char* p = SkipBlanks(line.c_str());
        if (!*p) break;
        if (*p == '{') {
            ++depth;
            continue;
        }
        if (*p == '}') {
            if (depth == 0) break;
            --depth;
            continue;
        }
        const char* eq = std::strchr(p, '=');
        if (!eq) continue;
        const CRefString name(p, static_cast<uint32_t>(eq - p));
        const CRefString value(eq + 1);
        if (name.CompareNoCase("Item Count") == 0 || name.CompareNoCase("Array Count") == 0) {
            // A count that CountFitsFile rejects ends the whole block read.
            if (!CountFitsFile(value.ToInt(), file, GetName().c_str())) return;
            // next is not reset by a count line. Unnamed elements that follow keep filling from
            // where earlier ones stopped.
            SetCount(object, FileCount(value.ToInt()));
            continue;
        }
        if (m_NameList) {
            const int32_t index = m_NameList->FindIndexByName(name, -1);
            // A name beyond the current count is ignored, so a named array never grows here.
            if (index >= 0 && static_cast<uint32_t>(index) < GetCount(object))
                m_ElementProperty->ValueFromTextAt(nullptr, GetElement(object, static_cast<uint32_t>(index)), value,
                                                   &file);
            continue;
        }
        // Lines named for neither the element's name nor its alternative name are skipped.
        if (name.CompareNoCase(m_ElementProperty->GetName()) != 0 &&
            name.CompareNoCase(m_ElementProperty->GetAlternativeName()) != 0)
            continue;
        if (next >= GetCount(object)) {
            // When no count line came, or it was too small, each element grows the array by one; a
            // failed grow skips that line.
            if (next >= kMaxFileCount || !SetCount(object, next + 1)) continue;
        }
        m_ElementProperty->ValueFromTextAt(nullptr, GetElement(object, next), value, &file);
        ++next;
    }
}

void CArrayProperty::AfterLoad(CObject* object, bool flag) const {
    for (uint32_t i = 0; i < GetCount(object); ++i) m_ElementProperty->AfterLoad(AsObject(GetElement(object, i)), flag);
}

void CArrayProperty::PostLoadFixup(CObject* object) const {
    for (uint32_t i = 0; i < GetCount(object); ++i) m_ElementProperty->PostLoadFixup(AsObject(GetElement(object, i)));
}

// Copies only over the shorter of the two counts and never resizes either array.
void CArrayProperty::CopyFrom(CObject* object, const CObject* source) const {
    const uint32_t n = GetCount(object) < GetCount(source) ? GetCount(object) : GetCount(source);
    for (uint32_t i = 0; i < n; ++i)
        m_ElementProperty->CopyFrom(AsObject(GetElement(object, i)), AsObject(GetElement(source, i)));
}

// The array is self-contained unless its element property is also one of the class's own
// properties.
bool CArrayProperty::IsSelfContained(const CClassInfo* classInfo) const {
    if (!classInfo) return true;
    for (uint32_t i = 0; i < classInfo->GetPropertyCount(); ++i)
        if (classInfo->GetProperty(i) == m_ElementProperty) return false;
    return true;
}

// A name in the name list, or the element's own name, always matches. The element's wider name
// matching applies only outside block form.
bool CArrayProperty::MatchesName(const CRefString& name) const {
    if (m_NameList && m_NameList->FindIndexByName(name, -1) >= 0) return true;
    if (m_ElementProperty && name.CompareNoCase(m_ElementProperty->GetName()) == 0) return true;
    if (m_BlockForm) return false;
    return m_ElementProperty && m_ElementProperty->MatchesName(name);
}
