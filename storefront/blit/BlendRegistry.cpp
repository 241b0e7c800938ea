// Construction of the blend registries: their span tables and their routines in registration order.
#include "storefront/blit/BlendRegistry.h"

#include "storefront/blit/BlendSpans.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/TransparentMaskRegistry.h"

namespace {

// Each construction of the class refills the same table. So the two BlendRegistry instances read
// one shared set of level routines.
BlendLevelTables g_blendLevels{};
BlendLevelTables g_amplifyLevels{};
// Filled only by the AmplifyBlendRegistry constructor; Amplify16With reads it through
// GetAmplifySpanTables.
AmplifySpanTables g_amplifySpans{};

// The pairs both classes share; the 8-bit run-length and 16-bit two-plane decoders differ.
void RegisterShared(ConverterRegistry& r, bool simd)
{
    using namespace BlendRoutines;
    r.Register(8, 0, 8, 0, &PaletteTableBlend8);
    // Without SIMD, the 16-bit pair is a plain copy, so that path does no blending.
    r.Register(16, 0, 16, 0, simd ? &RoundingBlend16 : &NormalRoutines::Copy16To16);
    r.Register(24, 0, 24, 0, &NormalRoutines::Copy24To24);
    r.Register(32, 0, 24, 0, &NormalRoutines::Rgb32To24);
    r.Register(32, 0, 32, 0, &NormalRoutines::Copy32To32);
}

} // namespace

// The SIMD choice is fixed here, so ForcePlainBlitRoutines affects only registries built after it
// is called.
BlendRegistry::BlendRegistry() : m_simd(BlitUsesSimd())
{
    InitialiseSpanTables();
    FillBlendLevelTables(g_blendLevels);
    RegisterShared(*this, m_simd);
    Register(8, 2, 8, 0, &BlendRoutines::FiveLevel8);
    Register(16, 4, 16, 0, NormalRoutines::RunLength16To16For(m_simd));
    Register(24, 4, 24, 0, &TransparentMaskRoutines::RunLength24To24);
}

BlendRegistry::~BlendRegistry() = default;

BlendRegistry& BlendRegistry::BlackBias()
{
    // A function-local static built on the first call. It is a separate object from TestLight's
    // instance, though both are registered the same way.
    static BlendRegistry registry;
    return registry;
}

BlendRegistry& BlendRegistry::TestLight()
{
    static BlendRegistry registry;
    return registry;
}

const BlendLevelTables& BlendRegistry::LevelTables() { return g_blendLevels; }

AmplifyBlendRegistry::AmplifyBlendRegistry() : m_simd(BlitUsesSimd())
{
    InitialiseSpanTables();
    // The amplify span tables are filled before the routines that read them are registered.
    FillAmplifySpanTables(g_amplifySpans);
    FillBlendLevelTables(g_amplifyLevels);
    RegisterShared(*this, m_simd);
    Register(8, 2, 8, 0, &BlendRoutines::FiveLevel8Amplify);
    Register(16, 4, 16, 0, m_simd ? &BlendRoutines::Amplify16Simd : &BlendRoutines::Amplify16);
    Register(24, 4, 24, 0, &TransparentMaskRoutines::RunLength24To24);
}

AmplifyBlendRegistry::~AmplifyBlendRegistry() = default;

AmplifyBlendRegistry& AmplifyBlendRegistry::Instance()
{
    static AmplifyBlendRegistry registry;
    return registry;
}

const BlendLevelTables& AmplifyBlendRegistry::LevelTables() { return g_amplifyLevels; }

// This stays empty until AmplifyBlendRegistry has been constructed once.
const AmplifySpanTables& GetAmplifySpanTables() { return g_amplifySpans; }
