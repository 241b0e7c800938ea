// Construction of the "Transparent Mask" registry: its table of routines in registration order.
#include "storefront/blit/TransparentMaskRegistry.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/SpanRoutines.h"

// m_simd is read once from BlitUsesSimd and fixes which 16-bit run-length routine is registered.
// Pairs with no routine of their own here register Normal's routines as they are.
TransparentMaskRegistry::TransparentMaskRegistry() : m_simd(BlitUsesSimd())
{
    InitialiseSpanTables();
    using namespace TransparentMaskRoutines;
    Register(8, 0, 8, 0, &Index8To8);
    Register(8, 0, 16, 0, &Index8To565);
    Register(8, 0, 24, 0, &Index8To24);
    Register(8, 0, 32, 0, &Index8To32);
    Register(16, 0, 16, 0, &Rgb565To565);
    Register(16, 0, 24, 0, &Rgb565To24);
    Register(16, 0, 32, 0, &NormalRoutines::Rgb565To32);
    Register(24, 0, 24, 0, &NormalRoutines::Copy24To24);
    Register(24, 0, 32, 0, &NormalRoutines::Rgb24To32);
    Register(32, 0, 24, 0, &NormalRoutines::Rgb32To24);
    Register(32, 0, 32, 0, &NormalRoutines::Copy32To32);
    // 8-bit run-length sources carry flag 2; the 16 and 24-bit ones carry flag 4.
    Register(8, 2, 8, 0, &NormalRoutines::RunLength8To8);
    Register(8, 2, 16, 0, &NormalRoutines::RunLength8To565);
    // RunLength16To16For returns the routine for the path m_simd chose.
    Register(16, 4, 16, 0, NormalRoutines::RunLength16To16For(m_simd));
    Register(16, 4, 32, 0, &NormalRoutines::RunLength16To32);
    Register(24, 4, 24, 0, &RunLength24To24);
    Register(24, 4, 32, 0, &RunLength24To32);
}

TransparentMaskRegistry::~TransparentMaskRegistry() = default;

TransparentMaskRegistry& TransparentMaskRegistry::Instance()
{
    static TransparentMaskRegistry registry;
    return registry;
}
