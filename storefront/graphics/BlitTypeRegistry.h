// The enumeration of blit types: index, name and converter registry, in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/text/CRefString.h"

class ConverterRegistry;

// A named value list, so that "Blit Type" list-item properties can show and read its names. An
// entry's 32-bit value cannot hold a pointer here, so it holds the position of the entry's
// registry in a table of its own.
class BlitTypeRegistry : public CNamedValueList {
public:
    // The process-wide list; made on first use with the standard blit types in their fixed order
    // (index 0 "Normal"), so "Blit Type" indices mean the same in every run.
    static BlitTypeRegistry& Instance();

    BlitTypeRegistry() = default;
    void Register(const char* name, ConverterRegistry* registry);
    // Null and empty for an index past the end.
    ConverterRegistry* GetRegistryAt(uint32_t index) const;
    CRefString GetNameAt(uint32_t index) const;
    // Names compare without case; -1 when the name is not listed.
    int32_t IndexOf(const char* name) const;

private:
    std::vector<ConverterRegistry*> m_registries;
};

// The registry of a "Blit Type" index; "Normal" for -1 or an index the list does not hold.
ConverterRegistry* BlitRegistryForIndex(int32_t index);
