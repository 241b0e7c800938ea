// The palette holder's class record and copy, and the dynamic property that owns a holder.
#include "storefront/graphics/CPaletteHolder.h"

#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectFileStream.h"

// The class is registered under CObject with no property-declaring function, so it declares no
// persistent fields of its own. The property below relies on this when it writes only the class
// name.
OM_IMPLEMENT_CLASS(CPaletteHolder, CObject, 1.0f, nullptr)

void CPaletteHolder::CopyCompatible(const CObject* source)
{
    // The base part is copied first. The palette is taken only when the source is a CPaletteHolder
    // or derives from one. Any other source, or null, leaves this holder's palette as it was.
    CObject::CopyCompatible(source);
    if (source != nullptr && source->IsKindOf(GetStaticClassInfo()))
        m_Palette = static_cast<const CPaletteHolder*>(source)->m_Palette;
}

namespace {

// Class names are short; a longer one in a file is damage.
constexpr uint32_t kMaxClassName = 255;

// A value record of the property is exactly one CPaletteHolder pointer, and both overloads read it
// in place. The non-const one hands back the slot itself so callers can store into it.
CPaletteHolder*& HolderAt(void* value) { return *static_cast<CPaletteHolder**>(value); }
CPaletteHolder* HolderAt(const void* value) { return *static_cast<CPaletteHolder* const*>(value); }

// Replace takes ownership of holder and frees the previous holder. The identity check keeps a
// re-store of the pointer already held from deleting the object it is about to keep.
void Replace(void* value, CPaletteHolder* holder)
{
    CPaletteHolder*& slot = HolderAt(value);
    if (slot != holder)
        delete slot;
    slot = holder;
}

// Two palettes match when they have the same kind, both have a table or both lack one, and the
// tables agree over the entry count that SizeOfKind gives for that kind.
bool SamePalette(const CPalette& a, const CPalette& b)
{
    if (a.kind != b.kind || (a.table == nullptr) != (b.table == nullptr))
        return false;
    if (a.table == nullptr)
        return true;
    const uint32_t size = CPalette::SizeOfKind(a.kind);
    for (uint32_t i = 0; i < size; ++i)
        if (a.table[i] != b.table[i])
            return false;
    return true;
}

// Skips a "{" ... "}" block that follows the line just read, nested blocks included; anything else
// is left for the reader.
void SkipFollowingBlock(CObjectFileStream& file)
{
    // The position is remembered so that a following line that does not open a block is left
    // unread for the caller.
    const uint32_t back = file.Tell();
    CRefString line;
    if (!file.ReadNonBlankLine(line)) {
        file.Seek(back);
        return;
    }
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '{') {
        file.Seek(back);
        return;
    }
    // Only the first non-blank character of each line counts. For lines "{", "{", "}", "}" the
    // depth runs 1, 2, 1, 0 and the loop stops after the last one. End of file also ends the skip.
    for (uint32_t depth = 1; depth > 0 && file.ReadLine(line);) {
        p = line.c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '{')
            ++depth;
        else if (*p == '}')
            --depth;
    }
}

} // namespace

// The value record is sized for a single pointer.
CPaletteHolderProperty::CPaletteHolderProperty(const char* declaredName)
    : CProperty(declaredName, nullptr, 0, static_cast<uint32_t>(sizeof(CPaletteHolder*)), 1)
{
}

// The storage is raw at this point, so the slot is only set to null and nothing is deleted.
void CPaletteHolderProperty::ConstructValue(void* value) const { HolderAt(value) = nullptr; }

// Destroying or defaulting both delete the owned holder and leave null, which is also the default
// value.
void CPaletteHolderProperty::DestroyValue(void* value) const { Replace(value, nullptr); }

void CPaletteHolderProperty::SetToDefaultAt(CObject*, void* value) const { Replace(value, nullptr); }

void CPaletteHolderProperty::CopyValueAt(CObject*, void* dst, const void* src) const
{
    // Without this guard the source's holder would be replaced by its own clone.
    if (dst == src)
        return;
    CPaletteHolder* from = HolderAt(src);
    // Copies are deep: the destination gets its own clone, so the two owners never share a holder.
    CObject* copy = from != nullptr ? from->Clone(0, static_cast<uint32_t>(-1)) : nullptr;
    Replace(dst, static_cast<CPaletteHolder*>(copy));
}

bool CPaletteHolderProperty::ValuesEqualAt(const void* a, const void* b) const
{
    const CPaletteHolder* x = HolderAt(a);
    const CPaletteHolder* y = HolderAt(b);
    // A null matches only another null. Two holders compare by palette alone, not by class.
    if (x == nullptr || y == nullptr)
        return x == y;
    return SamePalette(x->GetPalette(), y->GetPalette());
}

bool CPaletteHolderProperty::IsDefaultAt(const void* value) const { return HolderAt(value) == nullptr; }

// A null holder becomes empty text, which ValueFromTextAt turns back into null.
void CPaletteHolderProperty::ValueToTextAt(const void* value, CRefString& out) const
{
    const CPaletteHolder* holder = HolderAt(value);
    out = holder != nullptr ? holder->GetClassInfo()->GetName() : "";
}

void CPaletteHolderProperty::ValueFromTextAt(CObject*, void* value, const CRefString& text,
                                             CObjectFileStream* file) const
{
    // An empty text removes and deletes the holder.
    if (!text.HasText()) {
        Replace(value, nullptr);
        return;
    }
    CClassInfo* holderClass = CPaletteHolder::GetStaticClassInfo();
    CClassInfo* named = GetClassRegistry().Find(text, nullptr);
    // A name that is unknown, not derived from CPaletteHolder, or abstract leaves the value
    // unchanged. A holder already of the named class is kept along with its palette, and only a
    // different class replaces it with a fresh instance.
    if (named != nullptr && named->IsDerivedFrom(holderClass) && !named->IsAbstract()) {
        if (HolderAt(value) == nullptr || HolderAt(value)->GetClassInfo() != named)
            Replace(value, static_cast<CPaletteHolder*>(named->CreateInstance(0, static_cast<uint32_t>(-1))));
    }
    // Only the text reader passes a file. The binary and bit readers pass null, so they never skip
    // a block.
    if (file != nullptr)
        SkipFollowingBlock(*file);
}

void CPaletteHolderProperty::WriteBinaryAt(const void* value, CObjectFileStream& file) const
{
    CRefString name;
    ValueToTextAt(value, name);
    file.WriteCountedString(name.c_str(), name.Length());
}

bool CPaletteHolderProperty::ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const
{
    CRefString name;
    // A name longer than kMaxClassName characters, or a failed read, reports failure and leaves
    // the value untouched.
    if (!file.ReadCountedString(name, kMaxClassName))
        return false;
    ValueFromTextAt(owner, value, name, nullptr);
    return true;
}

void CPaletteHolderProperty::WriteBitsAt(const void* value, const void*, CBitWriter& writer) const
{
    CRefString name;
    ValueToTextAt(value, name);
    writer.WriteString(name.c_str());
}

void CPaletteHolderProperty::ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const
{
    CRefString name;
    reader.ReadString(name);
    // After a failed bit read the value keeps its holder.
    if (!reader.HasFailed())
        ValueFromTextAt(owner, value, name, nullptr);
}

CPaletteHolder* CPaletteHolderProperty::GetDynamicValue(const CObject* object) const
{
    const void* value = object->GetDynamicValue(this);
    // The object's dynamic store may have no entry for this property, which also answers null.
    return value != nullptr ? HolderAt(value) : nullptr;
}

void CPaletteHolderProperty::SetDynamicValue(CObject* object, CPaletteHolder* holder) const
{
    // The holder is always taken over. When the object cannot provide a slot, it is deleted here
    // instead of leaking.
    if (void* value = object->GetOrAddDynamicValue(this))
        Replace(value, holder);
    else
        delete holder;
}
