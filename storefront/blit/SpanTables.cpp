// The static and run-time span tables and their one start-up filling.
#include "storefront/blit/SpanMembers.h"

StaticSpanTables g_SpanTables{};
RunTimeSpanTables g_RunTimeSpans{};

namespace {
bool g_initialised = false;
}

namespace SpanParts {

void FillStaticTables()
{
    FillCopyFamilies(g_SpanTables);
    Fill565Families(g_SpanTables);
    Fill24Families(g_SpanTables);
}

} // namespace SpanParts

void InitialiseSpanTables()
{
    if (g_initialised)
        return;
    SpanParts::FillStaticTables();
    SpanParts::FillRunTimeTables();
    g_initialised = true;
}

bool SpanTablesInitialised() { return g_initialised; }
