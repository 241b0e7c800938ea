// Declaration shorthands for the forms layer's classes.
#include "storefront/forms/FormProperties.h"

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CObjectPointerProperty.h"
#include "storefront/object/CStringProperty.h"

// The property is sized as one CObject pointer, so the field at `offset` must hold a single
// pointer. Arrays of owned pointers are declared through AddOwnedPointerArray instead.
void AddOwnedPointer(CClassInfo* info, const char* name, uint32_t offset, CClassInfo* requiredClass) {
    info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, requiredClass, 1, nullptr, nullptr));
}

void AddRangedInt(CClassInfo* info, const char* name, uint32_t offset, int32_t defaultValue, int32_t min,
                  int32_t max) {
    info->AddProperty(new CIntProperty(name, offset, sizeof(int32_t), 0, 1, defaultValue, nullptr, min, max));
}

void AddPlainInt(CClassInfo* info, const char* name, uint32_t offset, int32_t defaultValue) {
    // This uses the same argument layout as AddRangedInt, but builds a CNamedIntProperty and
    // passes zero for both limits.
    info->AddProperty(new CNamedIntProperty(name, offset, sizeof(int32_t), 0, 1, defaultValue, nullptr, 0, 0));
}

void AddBool(CClassInfo* info, const char* name, uint32_t offset, bool defaultValue) {
    // The field is one byte (uint8_t), so the bool default goes in as 1 or 0. The action classes
    // keep such flags as uint8_t members to match.
    info->AddProperty(new CBoolProperty(name, offset, sizeof(uint8_t), 0, 1, defaultValue ? 1 : 0, nullptr));
}

void AddString(CClassInfo* info, const char* name, uint32_t offset) {
    // The property is sized as a whole CRefString, so the field must be a CRefString member. Its
    // default is the empty text.
    info->AddProperty(new CStringProperty(name, offset, sizeof(CRefString), 0, 1, "", nullptr));
}

void SetLastHelpText(CClassInfo* info, const char* text) {
    // Nothing happens when no property has been declared yet. Call this right after the Add call
    // whose property it describes.
    if (CProperty* property = info->GetLastProperty()) property->SetHelpText(text);
}
