// Binary form of the dynamic-property store: a u32 count, then each value's property name and value.
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CDynamicPropertiesProperty.h"
#include "storefront/object/CDynamicPropertyStore.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

constexpr uint32_t kMaxNameLength = 255;

}  // namespace

void CDynamicPropertiesProperty::WriteBinaryAt(const void* value, CObjectFileStream& file) const {
    const CDynamicPropertyStore* store = *static_cast<CDynamicPropertyStore* const*>(value);
    const uint32_t n = store ? store->GetCount() : 0;
    file.WriteU32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const CProperty* property = store->GetProperty(i);
        file.WriteCountedString(property->GetName().c_str(), property->GetName().Length());
        property->WriteBinaryAt(store->GetValue(i), file);
    }
}

bool CDynamicPropertiesProperty::ReadBinaryAt(CObject* owner, void* value, CObjectFileStream& file) const {
    SetToDefaultAt(owner, value);
    uint32_t n = 0;
    if (!file.ReadU32(n)) return false;
    // Each entry holds at least its name's length word.
    if (n > file.BytesLeft() / 4) return false;
    if (!n) return true;
    if (!owner) return false;
    CClassInfo* info = owner->GetClassInfo();
    auto*& store = *static_cast<CDynamicPropertyStore**>(value);
    for (uint32_t i = 0; i < n; ++i) {
        CRefString name;
        if (!file.ReadCountedString(name, kMaxNameLength)) return false;
        CProperty* property = info->FindProperty(name, nullptr);
        if (!property) property = info->GetTreeProperties()->Find(name);
        // A value of a property this class does not know cannot be skipped: its size is unknown.
        if (!property) return false;
        if (!store) store = new CDynamicPropertyStore();
        void* slot = store->GetOrAdd(property);
        if (!slot || !property->ReadBinaryAt(nullptr, slot, file)) return false;
    }
    return true;
}
