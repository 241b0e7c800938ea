// Binary form of array properties: a u32 count, then each element (by name when the array is keyed).
#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// Longest element name the binary form carries.
constexpr uint32_t kMaxNameLength = 255;

}  // namespace

void CArrayProperty::WriteBinary(const CObject* object, CObjectFileStream& file) const {
    const uint32_t n = GetCount(object);
    file.WriteU32(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (m_NameList) {
            const char* name = i < m_NameList->GetCount() ? m_NameList->GetItemName(i) : "";
            CRefString text(name ? name : "");
            file.WriteCountedString(text.c_str(), text.Length());
        }
        m_ElementProperty->WriteBinaryAt(GetElement(object, i), file);
    }
}

bool CArrayProperty::ReadBinary(CObject* object, CObjectFileStream& file) const {
    SetCount(object, 0);
    uint32_t n = 0;
    if (!file.ReadU32(n)) return false;
    // Every element takes at least one byte, so a count beyond the bytes left is damage.
    if (n > file.BytesLeft() || n > kMaxFileCount) return false;
    if (!m_NameList) {
        if (!SetCount(object, n, -1, true)) return false;
        for (uint32_t i = 0; i < n; ++i)
            if (!m_ElementProperty->ReadBinaryAt(nullptr, GetElement(object, i), file)) return false;
        return true;
    }
    if (!SetCount(object, m_NameList->GetCount(), -1, true)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        CRefString name;
        if (!file.ReadCountedString(name, kMaxNameLength)) return false;
        const int32_t index = m_NameList->FindIndexByName(name, -1);
        if (index < 0 || static_cast<uint32_t>(index) >= GetCount(object)) return false;
        if (!m_ElementProperty->ReadBinaryAt(nullptr, GetElement(object, static_cast<uint32_t>(index)), file))
            return false;
    }
    return true;
}
