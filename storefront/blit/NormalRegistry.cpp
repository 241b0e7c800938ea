// Construction of the "Normal" registry: its table of routines in registration order.
#include "storefront/blit/NormalRegistry.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanRoutines.h"

// m_simd is set in the initialiser so that RunLength16To16For sees it below; the span tables are
// initialised before any routine is registered.
NormalRegistry::NormalRegistry() : m_simd(BlitUsesSimd())
{
    InitialiseSpanTables();
    using namespace NormalRoutines;
    // Nineteen pairs are registered, each once, so the table holds 19 entries and Lookup scans
    // them in this order.
    Register(8, 0, 8, 0, &Copy8To8);
    Register(8, 0, 16, 0, &Index8To565);
    Register(8, 0, 24, 0, &Index8To24);
    Register(8, 0, 32, 0, &Index8To32);
    Register(16, 0, 8, 0, &Rgb565ToIndex);
    Register(16, 0, 16, 0, &Copy16To16);
    Register(16, 0, 24, 0, &Rgb565To24);
    Register(16, 0, 32, 0, &Rgb565To32);
    Register(24, 0, 8, 0, &Rgb24ToIndex);
    Register(24, 0, 16, 0, &Rgb24To565);
    Register(24, 0, 24, 0, &Copy24To24);
    Register(24, 0, 32, 0, &Rgb24To32);
    Register(32, 0, 24, 0, &Rgb32To24);
    Register(32, 0, 32, 0, &Copy32To32);
    Register(8, 2, 8, 0, &RunLength8To8);
    Register(8, 2, 16, 0, &RunLength8To565);
    // The routine for this pair is fixed here from m_simd and the form chosen at construction.
    Register(16, 4, 16, 0, RunLength16To16For(m_simd));
    Register(16, 4, 24, 0, &RunLength16To24);
    Register(16, 4, 32, 0, &RunLength16To32);
}

NormalRegistry::~NormalRegistry() = default;

// A function-local static, built on the first call and shared by every later caller.
NormalRegistry& NormalRegistry::Instance()
{
    static NormalRegistry registry;
    return registry;
}
