// Declaration shorthands shared by the form, control and action classes: owned object pointers
// (arrays of them come from the object layer), and the int, bool and string fields with their ranges.
#pragma once

#include <cstdint>

#include "storefront/object/CProperty.h"
#include "storefront/object/OwnedPointerArray.h"

class CClassInfo;

// An owned pointer to an object of the required class (or a class derived from it).
void AddOwnedPointer(CClassInfo* info, const char* name, uint32_t offset, CClassInfo* requiredClass);
// A 32-bit integer clamped to [min, max] when read.
void AddRangedInt(CClassInfo* info, const char* name, uint32_t offset, int32_t defaultValue, int32_t min,
                  int32_t max);
// A 32-bit integer written as a plain number, without limits.
void AddPlainInt(CClassInfo* info, const char* name, uint32_t offset, int32_t defaultValue);
void AddBool(CClassInfo* info, const char* name, uint32_t offset, bool defaultValue);
void AddString(CClassInfo* info, const char* name, uint32_t offset);
// Sets the help text of the property declared last.
void SetLastHelpText(CClassInfo* info, const char* text);
