// Named blit types as the toolkit uses them.
#include "storefront/toolkit/BlitTypes.h"

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/graphics/BlitTypeRegistry.h"

ConverterRegistry* FindBlitType(const char* name)
{
    BlitTypeRegistry& types = BlitTypeRegistry::Instance();
    const int32_t index = types.IndexOf(name);
    // A negative index from IndexOf means the name is not registered, which gives null.
    return index < 0 ? nullptr : types.GetRegistryAt(static_cast<uint32_t>(index));
}

ScopedBlitAlpha::ScopedBlitAlpha(const char* name, float alpha) : m_registry(FindBlitType(name))
{
    // For an unknown name m_registry is null, and neither the constructor nor the destructor
    // touches any alpha.
    if (m_registry) {
        m_former = m_registry->GetAlpha();
        m_registry->SetAlpha(alpha);
    }
}

ScopedBlitAlpha::~ScopedBlitAlpha()
{
    if (m_registry)
        m_registry->SetAlpha(m_former);
}
