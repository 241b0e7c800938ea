// The 5-5-5 registries: saturation tables, amounts, and their routines in registration order.
#include "storefront/blit/Rgb555Registry.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanRoutines.h"

namespace {

uint32_t g_additiveAmount = 0;
uint32_t g_subtractiveAmount = 0;

void RegisterShared(ConverterRegistry& r, ConverterRoutine sixteen)
{
    r.Register(8, 0, 16, 0, &Rgb555Routines::Index8To555);
    r.Register(16, 0, 16, 0, sixteen);
    r.Register(24, 0, 16, 0, &Rgb555Routines::Rgb24To555);
}

uint32_t Clamp32(uint32_t amount) { return amount > 32 ? 32 : amount; }

} // namespace

void SetAdditiveAmount(uint32_t amount) { g_additiveAmount = Clamp32(amount); }
uint32_t GetAdditiveAmount() { return g_additiveAmount; }
void SetSubtractiveAmount(uint32_t amount) { g_subtractiveAmount = Clamp32(amount); }
uint32_t GetSubtractiveAmount() { return g_subtractiveAmount; }

Rgb555Registry::Rgb555Registry() : m_simd(BlitUsesSimd())
{
    InitialiseSpanTables();
    RegisterShared(*this, m_simd ? &Rgb555Routines::Rgb565To555Simd : &Rgb555Routines::Rgb565To555);
}

Rgb555Registry::~Rgb555Registry() = default;

Rgb555Registry& Rgb555Registry::Instance()
{
    static Rgb555Registry registry;
    return registry;
}

// The additive and subtractive routines have one form only: a four-lane form would need a green amount
// of its own at 6-bit precision, which nothing defines.
AdditiveRegistry::AdditiveRegistry()
{
    InitialiseSpanTables();
    RegisterShared(*this, &Rgb555Routines::AddAmount);
}

AdditiveRegistry::~AdditiveRegistry() = default;

AdditiveRegistry& AdditiveRegistry::Instance()
{
    static AdditiveRegistry registry;
    return registry;
}

SubtractiveRegistry::SubtractiveRegistry()
{
    InitialiseSpanTables();
    RegisterShared(*this, &Rgb555Routines::SubtractAmount);
}

SubtractiveRegistry::~SubtractiveRegistry() = default;

SubtractiveRegistry& SubtractiveRegistry::Instance()
{
    static SubtractiveRegistry registry;
    return registry;
}
