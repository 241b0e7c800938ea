// The blit-type enumeration and its start-up filling.
#include "graphics/BlitTypeRegistry.h"

#include "blit/NormalRegistry.h"

BlitTypeRegistry& BlitTypeRegistry::Instance()
{
    static BlitTypeRegistry* list = [] {
        static BlitTypeRegistry made;
        made.Register("Normal", &NormalRegistry::Instance());
        return &made;
    }();
    return *list;
}

void BlitTypeRegistry::Register(const char* name, ConverterRegistry* registry)
{
    m_entries.push_back(Entry{CRefString(name), registry});
}

ConverterRegistry* BlitTypeRegistry::GetRegistryAt(uint32_t index) const
{
    return index < m_entries.size() ? m_entries[index].registry : nullptr;
}

CRefString BlitTypeRegistry::GetNameAt(uint32_t index) const
{
    return index < m_entries.size() ? m_entries[index].name : CRefString();
}

int32_t BlitTypeRegistry::IndexOf(const char* name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.CompareNoCase(name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}
