// Arrays of objects by value: storage made by the element class, copies through the compatible
// copy, the nested "Array" text block and the binary form.
#include "storefront/object/CObjectArrayProperty.h"

#include <cstring>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// Skips spaces, tabs and line breaks, stopping at the terminator.
const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

// True when p begins with prefix, folding only ASCII capitals; a p shorter than prefix fails at
// its terminator, and text after the prefix is not looked at.
bool StartsWithNoCase(const char* p, const char* prefix) {
    for (; *prefix; ++p, ++prefix) {
        char a = *p, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Longest element name the binary form carries.
constexpr uint32_t kMaxNameLength = 255;
// The least a binary object takes: its marker and its class version.
constexpr uint32_t kMinBinaryObject = 8;

}  // namespace

// The property's own field is the element count; the capacity word is optional (offset 0 means
// none), the data word holds the element block, and the element size comes from the element class,
// 0 without one.
CObjectArrayProperty::CObjectArrayProperty(const char* declaredName, uint32_t countOffset, uint32_t countSize,
                                           uint32_t, uint32_t capacityOffset, uint32_t, uint32_t, uint32_t dataOffset,
                                           uint32_t, uint32_t, uint32_t containerOffset, uint32_t containerSize,
                                           uint32_t, const char* memberName, uint8_t, CClassInfo* elementClass,
                                           uint32_t flags, const CNamedList* nameList)
    : CProperty(declaredName, nullptr, countOffset, countSize, flags), m_CapacityOffset(capacityOffset),
      m_DataOffset(dataOffset), m_ElementClass(elementClass),
      m_ElementSize(elementClass ? elementClass->GetObjectSize() : 0), m_NameList(nameList) {
    SetRegion(containerOffset, containerSize);
    if (memberName) SetMemberName(CRefString(memberName));
}

CObject*& CObjectArrayProperty::BlockWord(CObject* object) const {
    return *reinterpret_cast<CObject**>(reinterpret_cast<char*>(object) + m_DataOffset);
}

CObject* CObjectArrayProperty::BlockOf(const CObject* object) const {
    CObject* block;
    std::memcpy(&block, reinterpret_cast<const char*>(object) + m_DataOffset, sizeof block);
    return block;
}

uint32_t CObjectArrayProperty::GetCount(const CObject* object) const {
    uint32_t count;
    std::memcpy(&count, FieldOf(object), sizeof count);
    return count;
}

// Without a capacity word the storage is exactly as large as the count.
uint32_t CObjectArrayProperty::GetCapacity(const CObject* object) const {
    if (!m_CapacityOffset) return GetCount(object);
    uint32_t capacity;
    std::memcpy(&capacity, reinterpret_cast<const char*>(object) + m_CapacityOffset, sizeof capacity);
    return capacity;
}

void CObjectArrayProperty::SetCapacityWord(CObject* object, uint32_t capacity) const {
    if (m_CapacityOffset) std::memcpy(reinterpret_cast<char*>(object) + m_CapacityOffset, &capacity, sizeof capacity);
}

// Elements lie back to back, m_ElementSize bytes apart; the size_t cast keeps i times the size
// from wrapping in 32 bits.
CObject* CObjectArrayProperty::ElementAt(CObject* block, uint32_t i) const {
    return reinterpret_cast<CObject*>(reinterpret_cast<char*>(block) + static_cast<size_t>(i) * m_ElementSize);
}

// Null for an index at or past the count, even when it is below the capacity.
CObject* CObjectArrayProperty::GetElement(CObject* object, uint32_t i) const {
    return i < GetCount(object) ? ElementAt(BlockOf(object), i) : nullptr;
}

const CObject* CObjectArrayProperty::GetElement(const CObject* object, uint32_t i) const {
    return i < GetCount(object) ? ElementAt(BlockOf(object), i) : nullptr;
}

// Only zeroes the block pointer, count and capacity and frees nothing, which is why Destroy frees
// the block before calling it.
void CObjectArrayProperty::Construct(CObject* object) const {
    BlockWord(object) = nullptr;
    std::memset(FieldOf(object), 0, sizeof(uint32_t));
    SetCapacityWord(object, 0);
}

void CObjectArrayProperty::Destroy(CObject* object) const {
    if (m_ElementClass) m_ElementClass->DeleteArray(BlockOf(object));
    Construct(object);
}

// With a name list the default is one element per name, each at its defaults; without one, an
// empty array.
void CObjectArrayProperty::SetToDefault(CObject* object) const {
    Destroy(object);
    if (m_NameList) SetCount(object, m_NameList->GetCount());
}

// Null for zero elements or without an element class.
CObject* CObjectArrayProperty::NewBlock(uint32_t n) const {
    if (!n || !m_ElementClass) return nullptr;
    CObject* block = m_ElementClass->CreateArray(0, 0xFFFFFFFFu, n);
    // Made objects hold their defaults only once reset, as every factory-made object.
    if (block)
        for (uint32_t i = 0; i < n; ++i) ElementAt(block, i)->ResetToDefaults();
    return block;
}

// The new block is made before the old one goes, so a failed allocation leaves the old elements in
// place; afterwards count and capacity both equal n and every element holds its defaults.
bool CObjectArrayProperty::Renew(CObject* object, uint32_t n) const {
    CObject* block = NewBlock(n);
    if (n && !block) return false;
    Destroy(object);
    BlockWord(object) = block;
    std::memcpy(FieldOf(object), &n, sizeof n);
    SetCapacityWord(object, n);
    return true;
}

// Resizes to n, opening or closing a gap at position, or at the end when position is -1 or past
// it. Example: old 5, n 3, position 1 gives moved 2 and at 1, so elements 1 and 2 go and 3 and 4
// become 1 and 2.
bool CObjectArrayProperty::SetCount(CObject* object, uint32_t n, int32_t position) const {
    const uint32_t old = GetCount(object);
    if (n == old) return true;
    const uint32_t capacity = GetCapacity(object);
    uint32_t newCapacity = n;
    // With a capacity word, growth past the capacity doubles n (capacity 2, n 3 gives 6) and
    // shrinking keeps the capacity; without one the storage matches n, so every size change makes
    // a new block.
    if (m_CapacityOffset) newCapacity = n > capacity ? 2 * n : capacity;
    const bool shrinking = n < old;
    const uint32_t moved = shrinking ? old - n : n - old;
    uint32_t at = shrinking ? n : old;
    if (position >= 0 && static_cast<uint32_t>(position) < at) at = static_cast<uint32_t>(position);
    CObject* block = BlockOf(object);
    // A new block is needed when the capacity changes or no block exists yet.
    if (newCapacity != capacity || !block) {
        CObject* fresh = NewBlock(newCapacity);
        if (newCapacity && !fresh) return false;
        // Elements before the gap keep their index; those after it move by the removed or inserted
        // count. Inserted elements are the new block's own, at their defaults.
        for (uint32_t i = 0; i < at; ++i) ElementAt(fresh, i)->CopyCompatible(ElementAt(block, i));
        if (shrinking) {
            for (uint32_t i = at; i < n; ++i) ElementAt(fresh, i)->CopyCompatible(ElementAt(block, i + moved));
        } else {
            for (uint32_t i = at; i < old; ++i) ElementAt(fresh, i + moved)->CopyCompatible(ElementAt(block, i));
        }
        if (m_ElementClass) m_ElementClass->DeleteArray(block);
        BlockWord(object) = fresh;
    } else if (shrinking) {
        // Shrinking in place pulls later elements down over the gap and resets the vacated tail,
        // so those slots hold defaults for later growth.
        for (uint32_t i = at; i < n; ++i) ElementAt(block, i)->CopyCompatible(ElementAt(block, i + moved));
        for (uint32_t i = n; i < old; ++i) ElementAt(block, i)->ResetToDefaults();
    } else {
        // Growing in place copies from the top down so no element is overwritten before it has
        // moved; e.g. old 3, n 5, at 1 copies 2 to 4 and 1 to 3, then resets 1 and 2.
        for (uint32_t i = n; i-- > at + moved;) ElementAt(block, i)->CopyCompatible(ElementAt(block, i - moved));
        for (uint32_t i = at; i < at + moved; ++i) ElementAt(block, i)->ResetToDefaults();
    }
    std::memcpy(FieldOf(object), &n, sizeof n);
    SetCapacityWord(object, newCapacity);
    return true;
}

// Only another object-array property can be a source; the destination is emptied first, so every
// element is fresh before its copy, and a failed resize leaves it empty.
void CObjectArrayProperty::CopyValue(CObject* dst, const CObject* src, const CProperty* srcProperty) const {
    const auto* source = dynamic_cast<const CObjectArrayProperty*>(srcProperty);
    if (!source) return;
    SetCount(dst, 0);
    const uint32_t n = source->GetCount(src);
    if (!SetCount(dst, n)) return;
    for (uint32_t i = 0; i < n; ++i) GetElement(dst, i)->CopyCompatible(source->GetElement(src, i));
}

// Unequal when the other property is not an object array, when the counts differ, or at the first
// unequal element.
bool CObjectArrayProperty::ValuesEqual(const CObject* a, const CObject* b, const CProperty* propertyB) const {
    const auto* other = dynamic_cast<const CObjectArrayProperty*>(propertyB);
    if (!other) return false;
    const uint32_t n = GetCount(a);
    if (n != other->GetCount(b)) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!GetElement(a, i)->IsEqual(other->GetElement(b, i))) return false;
    return true;
}

// The value's text is the element count as a signed decimal, not the elements.
void CObjectArrayProperty::ValueToTextAt(const void* value, CRefString& out) const {
    uint32_t count;
    std::memcpy(&count, value, sizeof count);
    out.Format("%d", static_cast<int32_t>(count));
}

void CObjectArrayProperty::ValueToText(const CObject* object, CRefString& out) const {
    out.Format("%d", static_cast<int32_t>(GetCount(object)));
}

void CObjectArrayProperty::ValueFromText(CObject* object, const CRefString& text, CObjectFileStream* file) const {
    ReadEntry(object, CRefString(), text, file, -1);
}

void CObjectArrayProperty::ReadElementBlock(CObject* element, CObjectFileStream& file) const {
    element->BeginRead();
    element->ReadObjectBody(file, false);
}

// Without a file the text is a count, clamped to 0 for negatives and to kMaxFileCount above; e.g.
// "-4" gives an empty array.
void CObjectArrayProperty::ReadEntry(CObject* object, const CRefString&, const CRefString& text,
                                     CObjectFileStream* file, int32_t) const {
    if (!file) {
        const int32_t n = text.ToInt();
        SetCount(object, n <= 0 ? 0u : (static_cast<uint32_t>(n) > kMaxFileCount ? kMaxFileCount : static_cast<uint32_t>(n)));
        return;
    }
    // An array tied to a name list keeps its per-name elements and only overwrites those named in
    // the block.
    if (!m_NameList) SetCount(object, 0);
    CRefString line;
    file->ReadLine(line);  // "{"
    bool counted = false;
    uint32_t running = 0;
    while (file->ReadLine(line)) {
        const char* p = SkipBlanks(line.c_str());
        // A blank line or a closing brace ends the block.
        if (!*p || *p == '}') break;
        const char* eq = std::strchr(p, '=');
        if (StartsWithNoCase(p, "Array Count=") || StartsWithNoCase(p, "Item Count=")) {
            const int32_t value = CRefString(eq + 1).ToInt();
            // When CountFitsFile rejects the value, reading of the whole block stops here.
            if (!CountFitsFile(value, *file, GetName().c_str())) return;
            uint32_t n = value <= 0 ? 0u : static_cast<uint32_t>(value);
            if (n > kMaxFileCount) n = kMaxFileCount;
            // Storage is renewed only when the count or capacity differs from the stated count;
            // entries after the count line then fill indices from 0.
            if (!m_NameList && (n != GetCount(object) || n != GetCapacity(object))) Renew(object, n);
            counted = true;
            running = 0;
            continue;
        }
        // The name is the text before '=', or the whole line when it has none.
        const CRefString name(p, eq ? static_cast<uint32_t>(eq - p) : static_cast<uint32_t>(std::strlen(p)));
        CObject* element = nullptr;
        if (m_NameList) {
            const int32_t index = m_NameList->FindIndexByName(name, -1);
            if (index >= 0) element = GetElement(object, static_cast<uint32_t>(index));
        } else {
            // After a count line entries take indices 0, 1, 2 and so on; without one each entry is
            // appended, growing the array by one while below kMaxFileCount.
            const uint32_t at = counted ? running++ : GetCount(object);
            if (at >= GetCount(object) && at < kMaxFileCount) SetCount(object, at + 1);
            element = GetElement(object, at);
        }
        if (element) {
            ReadElementBlock(element, *file);
            continue;
        }
        // A block that belongs to no element is read by a scratch object and dropped.
        CObject* scratch = m_ElementClass ? m_ElementClass->CreateInstance(0, 0xFFFFFFFFu) : nullptr;
        if (scratch) ReadElementBlock(scratch, *file);
        else file->SkipFollowingBlock();
        delete scratch;
    }
}

// Written form: the line "Array", then an indented block with "Array Count=N" and, per element,
// its name (or "Array Item") and '=' followed by the element's text with its header.
void CObjectArrayProperty::WriteValue(const CObject* object, CObjectFileStream& file) const {
    file.WriteLine("Array");
    file.WriteLine("{");
    file.Indent();
    CRefString line;
    line.Format("Array Count=%u", GetCount(object));
    file.WriteLine(line);
    for (uint32_t i = 0; i < GetCount(object); ++i) {
        const char* name = m_NameList && i < m_NameList->GetCount() ? m_NameList->GetItemName(i) : nullptr;
        file.Write(name ? name : "Array Item");
        file.Write("=");
        const_cast<CObject*>(GetElement(object, i))->WriteText(file, true);
    }
    file.Outdent();
    file.WriteLine("}");
}

// Binary form: the count, then per element its name as a counted string when a name list exists
// (empty past the list's end), then the element's own binary form.
void CObjectArrayProperty::WriteBinary(const CObject* object, CObjectFileStream& file) const {
    const uint32_t n = GetCount(object);
    file.WriteU32(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (m_NameList) {
            const char* name = i < m_NameList->GetCount() ? m_NameList->GetItemName(i) : "";
            const CRefString text(name ? name : "");
            file.WriteCountedString(text.c_str(), text.Length());
        }
        const_cast<CObject*>(GetElement(object, i))->WriteBinary(file);
    }
}

bool CObjectArrayProperty::ReadBinary(CObject* object, CObjectFileStream& file) const {
    uint32_t n = 0;
    if (!file.ReadU32(n)) return false;
    // Each element takes at least kMinBinaryObject bytes, so e.g. 40 bytes left allow at most 5
    // elements; larger counts are rejected before anything is allocated.
    if (n > file.BytesLeft() / kMinBinaryObject || n > kMaxFileCount) return false;
    // With a name list, storage is sized to the list and each element is placed by the name read
    // before it, so an unknown name fails the whole read.
    if (!Renew(object, m_NameList ? m_NameList->GetCount() : n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t index = i;
        if (m_NameList) {
            CRefString name;
            if (!file.ReadCountedString(name, kMaxNameLength)) return false;
            const int32_t found = m_NameList->FindIndexByName(name, -1);
            if (found < 0) return false;
            index = static_cast<uint32_t>(found);
        }
        CObject* element = GetElement(object, index);
        if (!element || !element->ReadBinary(file)) return false;
    }
    return true;
}

// Each element's load hook is called with no holder.
void CObjectArrayProperty::AfterLoad(CObject* object, bool) const {
    for (uint32_t i = 0; i < GetCount(object); ++i) GetElement(object, i)->OnLoaded(nullptr);
}

void CObjectArrayProperty::PostLoadFixup(CObject* object) const {
    for (uint32_t i = 0; i < GetCount(object); ++i) GetElement(object, i)->PostLoadFixup();
}

// Every element's CopyFrom is given the owner-level source object.
void CObjectArrayProperty::CopyFrom(CObject* object, const CObject* source) const {
    for (uint32_t i = 0; i < GetCount(object); ++i) GetElement(object, i)->CopyFrom(source);
}
