// The blit-type enumeration and its start-up filling.
#include "storefront/graphics/BlitTypeRegistry.h"

#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/TransparentMaskRegistry.h"

// Maps blit-type names to converter registries: the single instance is filled on first use with
// five entries, and each name goes into the enumeration with its slot in m_registries as its
// value. Lookups by enumeration index read that value and give null when either is out of range.
// BlitRegistryForIndex turns every such miss into the Normal registry.
BlitTypeRegistry& BlitTypeRegistry::Instance()
{
    // The lambda runs once, so the order of the calls fixes the slots: Normal gets slot 0 and
    // Blend Amplify Light gets slot 4.
    static BlitTypeRegistry* list = [] {
        static BlitTypeRegistry made;
        made.Register("Normal", &NormalRegistry::Instance());
        made.Register("Transparent Mask", &TransparentMaskRegistry::Instance());
        made.Register("Blend Black Bias", &BlendRegistry::BlackBias());
        made.Register("Blend Test Light", &BlendRegistry::TestLight());
        made.Register("Blend Amplify Light", &AmplifyBlendRegistry::Instance());
        return &made;
    }();
    return *list;
}

void BlitTypeRegistry::Register(const char* name, ConverterRegistry* registry)
{
    // The value is the vector's size before push_back, which is the slot the registry is about to
    // take; the third call stores 2.
    Add(name, static_cast<int32_t>(m_registries.size()));
    m_registries.push_back(registry);
}

ConverterRegistry* BlitTypeRegistry::GetRegistryAt(uint32_t index) const
{
    if (index >= GetCount())
        return nullptr;
    // The value is checked against m_registries as well, so a value that Register never stored
    // cannot index past the vector.
    const int32_t slot = GetValue(index);
    return slot >= 0 && static_cast<size_t>(slot) < m_registries.size() ? m_registries[static_cast<size_t>(slot)]
                                                                         : nullptr;
}

CRefString BlitTypeRegistry::GetNameAt(uint32_t index) const
{
    CRefString name;
    if (index < GetCount())
        GetItemNameString(name, index);
    return name;
}

int32_t BlitTypeRegistry::IndexOf(const char* name) const { return FindIndexByName(name, -1); }

ConverterRegistry* BlitRegistryForIndex(int32_t index)
{
    ConverterRegistry* registry =
        index >= 0 ? BlitTypeRegistry::Instance().GetRegistryAt(static_cast<uint32_t>(index)) : nullptr;
    // A negative or rejected index yields Normal, so this never returns null.
    return registry != nullptr ? registry : &NormalRegistry::Instance();
}
