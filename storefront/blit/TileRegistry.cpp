// Construction of the tiling registries: their routines in registration order.
#include "storefront/blit/TileRegistry.h"

#include "storefront/blit/SpanRoutines.h"

// InitialiseSpanTables returns at once after its first call, so every registry can call it before
// registering. The 16-bit recolouring is registered for destinations with flag 4, the run-length
// frames Recolour rewrites in place.
TileRegistry::TileRegistry()
{
    InitialiseSpanTables();
    using namespace TileRoutines;
    Register(8, 0, 8, 0, &WrapBoth<1>);
    Register(16, 0, 16, 0, &WrapBoth<2>);
    Register(24, 0, 24, 0, &WrapBoth<3>);
    Register(16, 0, 16, 4, &Recolour);
}

TileRegistry::~TileRegistry() = default;

// A function-local static, built on the first call and shared afterwards.
TileRegistry& TileRegistry::Instance()
{
    static TileRegistry registry;
    return registry;
}

// Only the three column-wrapping copies are registered here, with no recolouring entry.
HorizontalTileRegistry::HorizontalTileRegistry()
{
    InitialiseSpanTables();
    using namespace TileRoutines;
    Register(8, 0, 8, 0, &WrapColumns<1>);
    Register(16, 0, 16, 0, &WrapColumns<2>);
    Register(24, 0, 24, 0, &WrapColumns<3>);
}

HorizontalTileRegistry::~HorizontalTileRegistry() = default;

HorizontalTileRegistry& HorizontalTileRegistry::Instance()
{
    static HorizontalTileRegistry registry;
    return registry;
}

VerticalTileRegistry::VerticalTileRegistry()
{
    InitialiseSpanTables();
    using namespace TileRoutines;
    Register(8, 0, 8, 0, &WrapRows<1>);
    Register(16, 0, 16, 0, &WrapRows<2>);
    Register(24, 0, 24, 0, &WrapRows<3>);
}

VerticalTileRegistry::~VerticalTileRegistry() = default;

VerticalTileRegistry& VerticalTileRegistry::Instance()
{
    static VerticalTileRegistry registry;
    return registry;
}

RepeatTileRegistry::RepeatTileRegistry()
{
    InitialiseSpanTables();
    // 8-bit run-length frames carry flag 2, not 4: both are listed so that they repeat as well.
    const uint32_t pairs[][2] = {{8, 0}, {16, 0}, {24, 0}, {8, 4}, {16, 4}, {24, 4}, {8, 2}};
    // Each pair registers Repeat towards a destination of the same depth with flag 0.
    for (const auto& p : pairs)
        Register(p[0], p[1], p[0], 0, &TileRoutines::Repeat);
}

RepeatTileRegistry::~RepeatTileRegistry() = default;

RepeatTileRegistry& RepeatTileRegistry::Instance()
{
    static RepeatTileRegistry registry;
    return registry;
}
