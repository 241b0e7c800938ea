// Arrays of owned object pointers inside an object: the container words {block, count, capacity}
// whose elements are nested object blocks of one class or a class derived from it.
#pragma once

#include <cstdint>

class CArrayProperty;
class CClassInfo;

// Declares the array; each element is written under elementName. The owner deletes every element
// when it destroys its properties.
CArrayProperty* AddOwnedPointerArray(CClassInfo* info, const char* name, uint32_t blockOffset, uint32_t countOffset,
                                     uint32_t capacityOffset, const char* memberName, const char* elementName,
                                     CClassInfo* elementClass);
