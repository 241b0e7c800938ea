// The enumeration of blit types: index, name and converter registry, in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/CRefString.h"

class ConverterRegistry;

class BlitTypeRegistry {
public:
    struct Entry {
        CRefString name;
        ConverterRegistry* registry;
    };

    // The process-wide list; made on first use with the standard blit types in their fixed order
    // (index 0 "Normal"), so "Blit Type" indices mean the same in every run.
    static BlitTypeRegistry& Instance();

    BlitTypeRegistry() = default;
    void Register(const char* name, ConverterRegistry* registry);
    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    // Null and empty for an index past the end.
    ConverterRegistry* GetRegistryAt(uint32_t index) const;
    CRefString GetNameAt(uint32_t index) const;
    // Names compare without case; -1 when the name is not listed.
    int32_t IndexOf(const char* name) const;

private:
    std::vector<Entry> m_entries;
};
