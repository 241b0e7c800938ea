// Bit-packed form of array properties: the count unless it equals the reference's, then each
// element, as one "unchanged" bit where the reference has an element at that index.
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"

void CArrayProperty::WriteBits(const CObject* object, CBitWriter& writer, const CObject* reference) const {
    const uint32_t n = GetCount(object);
    const uint32_t referenceCount = reference ? GetCount(reference) : 0;
    WriteArrayCount(writer, n, reference != nullptr, referenceCount);
    for (uint32_t i = 0; i < n; ++i) {
        const void* element = GetElement(object, i);
        const void* referenceElement = i < referenceCount ? GetElement(reference, i) : nullptr;
        if (referenceElement) {
            const bool equal = m_ElementProperty->ValuesEqualAt(element, referenceElement);
            writer.WriteBool(equal);
            if (equal) continue;
        }
        m_ElementProperty->WriteBitsAt(element, referenceElement, writer);
    }
}

// The object being read holds the reference values: its elements are the ones "unchanged" keeps.
void CArrayProperty::ReadBits(CObject* object, CBitReader& reader) const {
    const uint32_t before = GetCount(object);
    // Every element takes at least one bit: its "unchanged" bit or its own form (every type with a
    // bit-packed form sends at least one bit).
    uint32_t n = 0;
    if (!ReadArrayCount(reader, before, kMaxFileCount, n)) return;
    if (!SetCount(object, n)) {
        reader.Fail("Improperly formatted network message", CRefString("An array of the message cannot be held."));
        return;
    }
    for (uint32_t i = 0; i < n && !reader.HasFailed(); ++i) {
        if (i < before && reader.ReadBool()) continue;
        m_ElementProperty->ReadBitsAt(nullptr, GetElement(object, i), reader);
    }
}
