// Binary forms of the scalar and text property types, and the object's binary form.
#include <cstring>

#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CObjectIdTable.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/CStringProperty.h"

namespace {

// 27.0 as a float; 24.0 marks an older form that carries an identifier even with identity off.
constexpr uint32_t kMarker = 0x41D80000u;
constexpr uint32_t kMarkerWithId = 0x41C00000u;
constexpr uint32_t kMarkerFloor = 0x40800000u;  // 4.0

// WordAt and the helpers below move bits through memcpy, so an int, float or flag word can be read
// or written as a raw 32-bit word at any alignment without breaking type-aliasing rules.
uint32_t WordAt(const void* value) {
    uint32_t word;
    std::memcpy(&word, value, sizeof word);
    return word;
}

// FloatOf and BitsOf convert the same 32 bits in each direction; the marker and the class version
// go into the stream as the bits of a float and are compared back as floats.
float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// When the stream has no word left, the destination is not written, so a failed read leaves the
// field with its former value.
bool ReadWordInto(void* value, CObjectFileStream& file) {
    uint32_t word = 0;
    if (!file.ReadU32(word)) return false;
    std::memcpy(value, &word, sizeof word);
    return true;
}

}  // namespace

// The object-level entry points find the field with FieldOf and pass its address to the per-type
// At forms, which are the ones subclasses override.
void CProperty::WriteBinary(const CObject* object, CObjectFileStream& file) const {
    WriteBinaryAt(FieldOf(object), file);
}

bool CProperty::ReadBinary(CObject* object, CObjectFileStream& file) const {
    return ReadBinaryAt(object, FieldOf(object), file);
}

// A type with no binary form writes nothing and only notes it on the stream; CObject::WriteBinary
// checks that note at the end and returns false.
void CProperty::WriteBinaryAt(const void*, CObjectFileStream& file) const { file.NoteUnwritableValue(); }

// Reading a type with no binary form fails, which ends CObject::ReadBinary at that property.
bool CProperty::ReadBinaryAt(CObject*, void*, CObjectFileStream&) const { return false; }

void CIntProperty::WriteBinaryOf(const int32_t& value, CObjectFileStream& file) const { file.WriteU32(WordAt(&value)); }

bool CIntProperty::ReadBinaryInto(CObject*, int32_t& value, CObjectFileStream& file) const {
    return ReadWordInto(&value, file);
}

void CNamedIntProperty::WriteBinaryOf(const int32_t& value, CObjectFileStream& file) const {
    file.WriteU32(WordAt(&value));
}

bool CNamedIntProperty::ReadBinaryInto(CObject*, int32_t& value, CObjectFileStream& file) const {
    return ReadWordInto(&value, file);
}

void CFloatProperty::WriteBinaryOf(const float& value, CObjectFileStream& file) const { file.WriteU32(WordAt(&value)); }

bool CFloatProperty::ReadBinaryInto(CObject*, float& value, CObjectFileStream& file) const {
    return ReadWordInto(&value, file);
}

void CBoolProperty::WriteBinaryOf(const uint8_t& value, CObjectFileStream& file) const { file.WriteU8(value); }

bool CBoolProperty::ReadBinaryInto(CObject*, uint8_t& value, CObjectFileStream& file) const {
    return file.ReadU8(value);
}

void CFlagBitProperty::WriteBinaryAt(const void* value, CObjectFileStream& file) const {
    // The flag is one bit of a word it shares with other flags, so it goes out as a whole byte, 1
    // or 0.
    file.WriteU8((WordAt(value) & m_Mask) ? 1 : 0);
}

bool CFlagBitProperty::ReadBinaryAt(CObject*, void* value, CObjectFileStream& file) const {
    uint8_t on = 0;
    if (!file.ReadU8(on)) return false;
    uint32_t word = WordAt(value);
    // Only the m_Mask bits change and the rest of the word is kept: word 0x05 with mask 0x04 and a
    // 0 byte read becomes 0x01.
    word = on ? (word | m_Mask) : (word & ~m_Mask);
    std::memcpy(value, &word, sizeof word);
    return true;
}

void CPointProperty::WriteBinaryAt(const void* value, CObjectFileStream& file) const {
    file.WriteU32(WordAt(value));
    file.WriteU32(WordAt(static_cast<const char*>(value) + 4));
}

bool CPointProperty::ReadBinaryAt(CObject*, void* value, CObjectFileStream& file) const {
    // Both coordinates must be present before either is read, so a short stream cannot leave half
    // a point stored.
    if (file.BytesLeft() < 8) return false;
    return ReadWordInto(value, file) && ReadWordInto(static_cast<char*>(value) + 4, file);
}

// The text of a translated field is the first member of its pair, so both forms start with it.
void CStringProperty::WriteBinaryOf(const CRefString& value, CObjectFileStream& file) const {
    file.WriteCountedString(value.c_str(), value.Length());
}

bool CStringProperty::ReadBinaryInto(CObject* owner, CRefString& value, CObjectFileStream& file) const {
    CRefString text;
    // The text is read into a temporary whose length is limited to the bytes left, and it goes
    // through Assign only on success, so a failed read leaves the field unchanged.
    if (!file.ReadCountedString(text, file.BytesLeft())) return false;
    Assign(owner, &value, text);
    return true;
}

void CCharPointerProperty::WriteBinaryAt(const void* value, CObjectFileStream& file) const {
    const char* text = *static_cast<const char* const*>(value);
    // A null pointer is written as an empty string of length 0.
    file.WriteCountedString(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

bool CCharPointerProperty::ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const {
    CRefString text;
    if (!file.ReadCountedString(text, file.BytesLeft())) return false;
    Set(owner, value, text.c_str());
    return true;
}

// List items go by name, so that a list whose order changed still reads.
void CListItemPropertyBase::WriteBinaryAt(const void* value, CObjectFileStream& file) const {
    const CNamedList* list = GetList(nullptr);
    const uint32_t index = WordAt(value);
    // With no list, or with an index at or past the list's count, the item is written as an empty
    // name.
    const char* name = list && index < list->GetCount() ? list->GetItemName(index) : nullptr;
    file.WriteCountedString(name ? name : "", name ? static_cast<uint32_t>(std::strlen(name)) : 0);
}

// A name the list does not know fails the read: the index would point at nothing.
bool CListItemPropertyBase::ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const {
    CRefString name;
    // Names longer than 255 characters fail the read.
    if (!file.ReadCountedString(name, 255)) return false;
    int32_t index = 0;
    if (name.IsEmpty()) {  // what an empty list writes
        std::memcpy(value, &index, sizeof index);
        return true;
    }
    CNamedList* list = GetList(owner);
    if (!list) return false;
    // FindIndexByName gives -1 for an unknown name; with m_UseSecondaryFind set, that name is
    // added to the list and its new index is stored.
    index = list->FindIndexByName(name, -1);
    if (index < 0 && m_UseSecondaryFind) index = list->AddItem(name);
    if (index < 0) return false;
    std::memcpy(value, &index, sizeof index);
    return true;
}

bool CObject::WriteBinary(CObjectFileStream& stream) {
    CClassInfo* info = GetClassInfo();
    // The layout is the marker, then the identifier when identities are on, then the class version
    // as float bits, then every property in class order, then the custom data; ReadBinary reads
    // the same sequence in the same order.
    stream.WriteU32(kMarker);
    if (!stream.IdsOff()) {
        CObjectIdTable& ids = stream.GetIdTable();
        // The object is added to the id table before its identifier is asked for, so IdentifierOf
        // finds it.
        ids.BeginBinaryList();
        ids.AddSaved(this);
        stream.WriteU32(ids.IdentifierOf(this));
    }
    stream.WriteU32(BitsOf(info->GetVersion()));
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) info->GetProperty(i)->WriteBinary(this, stream);
    WriteCustomBinary(stream);
    return !stream.HasUnwritableValues();
}

bool CObject::ReadBinary(CObjectFileStream& stream) {
    CClassInfo* info = GetClassInfo();
    uint32_t marker = 0;
    if (!stream.ReadU32(marker)) return false;
    if (!stream.IdsOff()) {
        CObjectIdTable& ids = stream.GetIdTable();
        uint32_t identifier = 0;
        if (!ids.ReadBinaryList() || !stream.ReadU32(identifier)) return false;
        // The identifier read from the stream is bound to this object in the table.
        ids.Register(identifier, this);
    } else if (marker == kMarkerWithId) {
        // With identities off, the identifier word of the older form is read and discarded.
        uint32_t skipped = 0;
        if (!stream.ReadU32(skipped)) return false;
        marker = BitsOf(25.0f);
    }
    // The marker is compared as a float, so any value below 4.0 ends the read before the version
    // word is read.
    if (FloatOf(marker) < FloatOf(kMarkerFloor)) return false;
    uint32_t version = 0;
    if (!stream.ReadU32(version)) return false;
    // Reading continues only when the marker equals kMarker and the stored version equals the
    // class version exactly, compared as floats.
    if (marker != kMarker || FloatOf(version) != info->GetVersion()) return false;
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i)
        if (!info->GetProperty(i)->ReadBinary(this, stream)) return false;
    return ReadCustomBinary(stream);
}
