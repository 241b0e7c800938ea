// Arrays of owned object pointers built from the array and object-pointer descriptors.
#include "storefront/object/OwnedPointerArray.h"

#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectPointerProperty.h"

CArrayProperty* AddOwnedPointerArray(CClassInfo* info, const char* name, uint32_t blockOffset, uint32_t countOffset,
                                     uint32_t capacityOffset, const char* memberName, const char* elementName,
                                     CClassInfo* elementClass) {
    auto* element = new CObjectPointerProperty(elementName, 0, sizeof(CObject*), 0, elementClass, 1, nullptr, nullptr);
    // The container is the block pointer followed by the count and capacity words.
    auto* array = new CArrayProperty(name, countOffset, sizeof(uint32_t), 0, capacityOffset, sizeof(uint32_t), 0,
                                     blockOffset, sizeof(CObject**), 0, blockOffset,
                                     sizeof(CObject**) + 2 * sizeof(uint32_t), 0, memberName, false, element, 1,
                                     nullptr);
    info->AddProperty(array);
    return array;
}
