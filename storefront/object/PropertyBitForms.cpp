// Bit-packed forms of the scalar, text, list-item and dynamic-store property types, and the
// object's bit-packed form against a reference object.
#include <cstring>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CDynamicPropertiesProperty.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectArrayProperty.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/CStringProperty.h"

namespace {

// WordAt and SetWord copy the 32 bits through memcpy, so flag words and floats can be handled as
// raw words at any alignment.
uint32_t WordAt(const void* value) {
    uint32_t word;
    std::memcpy(&word, value, sizeof word);
    return word;
}

void SetWord(void* value, uint32_t word) { std::memcpy(value, &word, sizeof word); }

// Limited integers go as their offset above the lower limit, in as few bits as the range needs.
void WriteLimited(CBitWriter& writer, int32_t v, int32_t min, int32_t max) {
    // Values outside the limits are clamped before writing, so the reader gets the nearest limit
    // and not the original value.
    if (v < min) v = min;
    if (v > max) v = max;
    // The subtraction is unsigned, so the range holds even when max - min does not fit in int32:
    // min -5 and max 10 give a range of 15, and v 12 is clamped to 10 and written as code 15.
    const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
    WriteRangeCode(writer, static_cast<uint32_t>(v) - static_cast<uint32_t>(min), range);
}

int32_t ReadLimited(CBitReader& reader, int32_t min, int32_t max) {
    const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
    // The code is added back to min with unsigned wraparound, the inverse of WriteLimited: code 15
    // with min -5 gives 10.
    return static_cast<int32_t>(static_cast<uint32_t>(min) + ReadRangeCode(reader, range));
}

}  // namespace

void CProperty::WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const {
    // The reference field is passed only when there is a reference object; most types ignore it.
    WriteBitsAt(FieldOf(object), reference ? FieldOf(reference) : nullptr, writer);
}

void CProperty::ReadBits(CObject* object, CBitReader& reader) const { ReadBitsAt(object, FieldOf(object), reader); }

// A type with no bit-packed form marks the writer as failed, which CObject::WriteNet reports as
// false.
void CProperty::WriteBitsAt(const void*, const void*, CBitWriter& writer) const { writer.Fail(); }

void CProperty::ReadBitsAt(CObject*, void*, CBitReader& reader) const {
    // The failure text names the field, so a bad message shows which property had no bit-packed
    // form.
    CRefString text("A field of the message has no bit-packed form: \"");
    text += m_Name;
    text += "\".";
    reader.Fail("Improperly formatted network message", text);
}

void CIntProperty::WriteBitsOf(const int32_t& value, CBitWriter& writer) const {
    // Equal limits mean no limit, so all 32 bits go out. Reversed limits are swapped: min 10 and
    // max 0 are coded as the range 0 to 10.
    if (m_Min == m_Max) writer.WriteBits(static_cast<uint32_t>(value), 32);
    else if (m_Min < m_Max) WriteLimited(writer, value, m_Min, m_Max);
    else WriteLimited(writer, value, m_Max, m_Min);
}

void CIntProperty::ReadBitsInto(CObject*, int32_t& value, CBitReader& reader) const {
    // The reader must choose the same branch as WriteBitsOf from the same limits, or the bit
    // stream falls out of step.
    if (m_Min == m_Max) value = static_cast<int32_t>(reader.ReadBits(32));
    else if (m_Min < m_Max) value = ReadLimited(reader, m_Min, m_Max);
    else value = ReadLimited(reader, m_Max, m_Min);
}

// Named integers use the range code only with limits whose upper end is a positive signed value.
void CNamedIntProperty::WriteBitsOf(const int32_t& value, CBitWriter& writer) const {
    // m_Max is compared as unsigned, so a maximum of 0x7FFFFFFF, or one with the top bit set,
    // sends the full 32 bits. The same goes for limits whose minimum is above the maximum when
    // both are read as signed.
    const bool coded = m_Min != m_Max && m_Max < 0x7FFFFFFFu && static_cast<int32_t>(m_Min) <= static_cast<int32_t>(m_Max);
    if (!coded) writer.WriteBits(static_cast<uint32_t>(value), 32);
    else WriteLimited(writer, value, static_cast<int32_t>(m_Min), static_cast<int32_t>(m_Max));
}

void CNamedIntProperty::ReadBitsInto(CObject*, int32_t& value, CBitReader& reader) const {
    // This is the same condition as in WriteBitsOf; both sides must agree on it for each field.
    const bool coded = m_Min != m_Max && m_Max < 0x7FFFFFFFu && static_cast<int32_t>(m_Min) <= static_cast<int32_t>(m_Max);
    if (!coded) value = static_cast<int32_t>(reader.ReadBits(32));
    else value = ReadLimited(reader, static_cast<int32_t>(m_Min), static_cast<int32_t>(m_Max));
}

void CFloatProperty::WriteBitsOf(const float& value, CBitWriter& writer) const { writer.WriteBits(WordAt(&value), 32); }

void CFloatProperty::ReadBitsInto(CObject*, float& value, CBitReader& reader) const {
    SetWord(&value, reader.ReadBits(32));
}

void CBoolProperty::WriteBitsOf(const uint8_t& value, CBitWriter& writer) const { writer.WriteBool(value != 0); }

void CBoolProperty::ReadBitsInto(CObject*, uint8_t& value, CBitReader& reader) const {
    value = reader.ReadBool() ? 1 : 0;
}

void CFlagBitProperty::WriteBitsAt(const void* value, const void*, CBitWriter& writer) const {
    writer.WriteBool((WordAt(value) & m_Mask) != 0);
}

void CFlagBitProperty::ReadBitsAt(CObject*, void* value, CBitReader& reader) const {
    const uint32_t word = WordAt(value);
    SetWord(value, reader.ReadBool() ? (word | m_Mask) : (word & ~m_Mask));
}

void CStringProperty::WriteBitsOf(const CRefString& value, CBitWriter& writer) const {
    writer.WriteString(value.c_str());
}

void CStringProperty::ReadBitsInto(CObject* owner, CRefString& value, CBitReader& reader) const {
    CRefString text;
    reader.ReadString(text);
    // The text goes through Assign only if the reader has not failed, so a truncated message
    // leaves the field as it was.
    if (!reader.HasFailed()) Assign(owner, &value, text);
}

void CPointProperty::WriteBitsAt(const void* value, const void*, CBitWriter& writer) const {
    writer.WriteBits(WordAt(value), 32);
    writer.WriteBits(WordAt(static_cast<const char*>(value) + 4), 32);
}

void CPointProperty::ReadBitsAt(CObject*, void* value, CBitReader& reader) const {
    const uint32_t x = reader.ReadBits(32);
    const uint32_t y = reader.ReadBits(32);
    // Both coordinates are read before either is stored, so a failure leaves the point whole.
    if (reader.HasFailed()) return;
    SetWord(value, x);
    SetWord(static_cast<char*>(value) + 4, y);
}

void CCharPointerProperty::WriteBitsAt(const void* value, const void*, CBitWriter& writer) const {
    writer.WriteString(*static_cast<const char* const*>(value));
}

void CCharPointerProperty::ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const {
    CRefString text;
    reader.ReadString(text);
    if (!reader.HasFailed()) Set(owner, value, text.c_str());
}

void CListItemPropertyBase::WriteBits(const CObject* object, CBitWriter& writer, const CObject*) const {
    // The list comes from the object itself. With no list, nothing is written, and ReadBitsAt also
    // reads nothing when it has no list, so both sides must find or miss the same list.
    CNamedList* list = GetList(object);
    if (list) writer.WriteListItem(*list, static_cast<int32_t>(WordAt(FieldOf(object))));
}

void CListItemPropertyBase::ReadBits(CObject* object, CBitReader& reader) const {
    ReadBitsAt(object, FieldOf(object), reader);
}

void CListItemPropertyBase::WriteBitsAt(const void* value, const void*, CBitWriter& writer) const {
    // Unlike WriteBits, this path looks the list up without an object.
    CNamedList* list = GetList(nullptr);
    if (list) writer.WriteListItem(*list, static_cast<int32_t>(WordAt(value)));
}

void CListItemPropertyBase::ReadBitsAt(CObject* owner, void* value, CBitReader& reader) const {
    CNamedList* list = GetList(owner);
    if (!list) return;
    const int32_t index = reader.ReadListItem(*list);
    if (!reader.HasFailed()) SetWord(value, static_cast<uint32_t>(index));
}

// Only whether the object has a store goes over: its values are not part of the message.
void CDynamicPropertiesProperty::WriteBitsAt(const void* value, const void*, CBitWriter& writer) const {
    void* store;
    // The field holds a pointer to the store; only whether it is null is written.
    std::memcpy(&store, value, sizeof store);
    writer.WriteBool(store != nullptr);
}

// The presence bit is read to keep the stream in step and is then dropped; the field is not
// changed.
void CDynamicPropertiesProperty::ReadBitsAt(CObject*, void*, CBitReader& reader) const { reader.ReadBool(); }

void CObjectArrayProperty::WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const {
    const uint32_t n = GetCount(object);
    // The count is coded against the reference's count. Each element at an index the reference
    // also has is written against that element, and any element beyond it is written in full.
    const uint32_t referenceCount = reference ? GetCount(reference) : 0;
    WriteArrayCount(writer, n, reference != nullptr, referenceCount);
    for (uint32_t i = 0; i < n; ++i)
        const_cast<CObject*>(GetElement(object, i))
            ->WriteNet(writer, i < referenceCount ? GetElement(reference, i) : nullptr);
}

// The object being read holds the reference: elements it keeps are read against their own values.
void CObjectArrayProperty::ReadBits(CObject* object, CBitReader& reader) const {
    // Every element takes at least one bit: the "unchanged" bit of its first property.
    uint32_t n = 0;
    // The object's current count serves as the reference count, and kMaxFileCount caps what a
    // message may ask for.
    if (!ReadArrayCount(reader, GetCount(object), kMaxFileCount, n)) return;
    // SetCount resizes the array before any element is read; when it fails, the reader is marked
    // failed and nothing more is read.
    if (!SetCount(object, n)) {
        reader.Fail("Improperly formatted network message", CRefString("An array of the message cannot be held."));
        return;
    }
    // The loop stops at the first element that fails the reader.
    for (uint32_t i = 0; i < n && !reader.HasFailed(); ++i) (void)GetElement(object, i)->ReadNet(reader);
}

bool CObject::WriteNet(CBitWriter& writer, const CObject* reference) {
    CClassInfo* info = GetClassInfo();
    // A reference of another class has other fields at the same offsets; it cannot be compared.
    if (reference && reference->GetClassInfo() != info) reference = nullptr;
    // Each property starts with one bit: true when it equals the reference and nothing else
    // follows, false followed by its value. For three properties where only the second differs,
    // the output is 1, 0 plus the value, 1. Without a reference, every property goes out as 0 plus
    // its value.
    for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
        const CProperty* property = info->GetProperty(i);
        if (reference && property->ValuesEqual(this, reference, property)) {
            writer.WriteBool(true);
            continue;
        }
        writer.WriteBool(false);
        property->WriteBits(this, writer, reference);
    }
    return !writer.HasFailed();
}

bool CObject::ReadNet(CBitReader& reader) {
    // EnterObject must succeed before any field is read; each successful entry is matched by the
    // LeaveObject below.
    if (!reader.EnterObject()) return false;
    CClassInfo* info = GetClassInfo();
    for (uint32_t i = 0; i < info->GetPropertyCount() && !reader.HasFailed(); ++i) {
        // A true bit means unchanged, so the field keeps its current value; that is why the object
        // being read must already hold the reference state.
        if (!reader.ReadBool()) info->GetProperty(i)->ReadBits(this, reader);
    }
    reader.LeaveObject();
    return !reader.HasFailed();
}
