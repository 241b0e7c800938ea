// Skin frames and fonts as list items over the libraries, with an empty text for none.
#include "storefront/toolkit/theme/SkinItemProperty.h"

#include <cstring>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Reads and writes a skin item as an int32 index stored at the property's field in the owning
// object, with -1 (kNone) meaning none. Each form the property takes (text, named binary and
// packed bits) handles none itself and passes any other value on to CListItemProperty. The helpers
// copy the four bytes with memcpy, so the field needs no particular alignment. None is also the
// default value, and a none value is saved only when m_SaveAlways is set.
int32_t IndexAt(const void* value)
{
    int32_t index;
    std::memcpy(&index, value, sizeof index);
    return index;
}

void StoreIndex(void* value, int32_t index) { std::memcpy(value, &index, sizeof index); }

// True for an empty text or one made only of spaces, tabs, CRs and LFs; for example " \t" gives
// true.
bool IsBlank(const CRefString& text)
{
    for (const char* p = text.c_str(); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    return true;
}

}  // namespace

// Only the declared name, offset, size and list vary; every other argument to CListItemProperty is
// fixed here.
CSkinItemProperty::CSkinItemProperty(const char* declaredName, uint32_t offset, uint32_t size, CNamedList* list)
    : CListItemProperty(declaredName, offset, size, 0, list, 1, nullptr, nullptr, 0)
{
}

void CSkinItemProperty::SetToDefaultAt(CObject*, void* value) const { StoreIndex(value, kNone); }

bool CSkinItemProperty::IsDefaultAt(const void* value) const { return IndexAt(value) == kNone; }

bool CSkinItemProperty::ShouldSaveAt(const void* value) const { return m_SaveAlways || IndexAt(value) != kNone; }

void CSkinItemProperty::ValueFromTextAt(CObject* owner, void* value, const CRefString& text,
                                        CObjectFileStream* file) const
{
    // Checked before the base parse, so a blank text never reaches the library lookup.
    if (IsBlank(text)) {
        StoreIndex(value, kNone);
        return;
    }
    CListItemProperty::ValueFromTextAt(owner, value, text, file);
}

// The binary form is the entry's name; an empty name (what none writes) reads back as none.
bool CSkinItemProperty::ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const
{
    CRefString name;
    // Names longer than 255 characters are not accepted. On a read failure it returns false and
    // leaves the field unchanged.
    if (!file.ReadCountedString(name, 255))
        return false;
    if (name.IsEmpty()) {
        StoreIndex(value, kNone);
        return true;
    }
    CNamedList* list = GetList(owner);
    // A missing list counts as a name that was not found, so the read fails.
    const int32_t index = list ? list->FindIndexByName(name, -1) : -1;
    // An unknown name also returns false and leaves the field as it was.
    if (index < 0)
        return false;
    StoreIndex(value, index);
    return true;
}

void CSkinItemProperty::WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const
{
    // With no reference object, a null reference field is passed on.
    WriteBitsAt(FieldOf(object), reference ? FieldOf(reference) : nullptr, writer);
}

void CSkinItemProperty::WriteBitsAt(const void* value, const void* reference, CBitWriter& writer) const
{
    const bool present = IndexAt(value) != kNone;
    // One flag bit goes first. Index 3 writes 1 and then the base's bits; none writes a single 0
    // and nothing more.
    writer.WriteBits(present ? 1u : 0u, 1);
    if (present)
        CListItemProperty::WriteBitsAt(value, reference, writer);
}

void CSkinItemProperty::ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const
{
    const bool present = reader.ReadBool();
    // On a failed reader the field is left as it was, not set to none.
    if (reader.HasFailed())
        return;
    if (present)
        CListItemProperty::ReadBitsAt(owner, value, reader);
    else
        StoreIndex(value, kNone);
}
