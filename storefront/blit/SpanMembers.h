// Builds span-table entries from one inline body per family: exact-count members with the count
// fixed at compile time (entries 1-16) and the general routine (entries 17-63).
#pragma once

#include <cstring>
#include <utility>

#include "storefront/blit/SpanRoutines.h"

// Forces inlining, so every Exact member gets its own copy of the body with the count as a
// constant.
#define SPAN_INLINE inline __attribute__((always_inline))

namespace SpanParts {

// Reads two bytes through memcpy, so p may be unaligned. The value is in host byte order,
// zero-extended to 32 bits.
inline uint32_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Keeps only the low 16 bits of v.
inline void Store16(uint8_t* p, uint32_t v)
{
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

// Exact<N> drops its count argument and passes N instead, so a table's entry N always draws N
// pixels whatever count it is given. General passes the count through.
template <void (*Body)(uint8_t*, const uint8_t*, uint32_t)>
struct Literal {
    template <uint32_t N>
    static void Exact(uint8_t* d, const uint8_t* s, uint32_t) { Body(d, s, N); }
    static void General(uint8_t* d, const uint8_t* s, uint32_t n) { Body(d, s, n); }
};

template <void (*Body)(uint8_t*, uint32_t, uint32_t)>
struct Repeat {
    template <uint32_t N>
    static void Exact(uint8_t* d, uint32_t v, uint32_t) { Body(d, v, N); }
    static void General(uint8_t* d, uint32_t v, uint32_t n) { Body(d, v, n); }
};

template <void (*Body)(uint8_t*, const uint8_t*, const uint8_t*, uint32_t)>
struct LiteralCoverage {
    template <uint32_t N>
    static void Exact(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t) { Body(d, s, c, N); }
    static void General(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n) { Body(d, s, c, n); }
};

template <void (*Body)(uint8_t*, uint32_t, uint32_t, uint32_t)>
struct RepeatCoverage {
    template <uint32_t N>
    static void Exact(uint8_t* d, uint32_t v, uint32_t c, uint32_t) { Body(d, v, c, N); }
    static void General(uint8_t* d, uint32_t v, uint32_t c, uint32_t n) { Body(d, v, c, n); }
};

// One empty routine per span signature. Assigning &EmptySpan to a table entry picks the overload
// that matches that table's routine type.
inline void EmptySpan(uint8_t*, const uint8_t*, uint32_t) {}
inline void EmptySpan(uint8_t*, uint32_t, uint32_t) {}
inline void EmptySpan(uint8_t*, const uint8_t*, const uint8_t*, uint32_t) {}
inline void EmptySpan(uint8_t*, uint32_t, uint32_t, uint32_t) {}

template <typename Family, typename Routine, size_t... I>
void FillExact(SpanTable<Routine>& table, std::index_sequence<I...>)
{
    table.entry[0] = &EmptySpan;
    ((table.entry[I + 1] = &Family::template Exact<I + 1>), ...);
}

// A static table: exact-count members in 1-16, the general routine in 17-63.
template <typename Family, typename Routine>
void FillStatic(SpanTable<Routine>& table)
{
    FillExact<Family>(table, std::make_index_sequence<16>());
    for (uint32_t n = 17; n < 64; ++n)
        table.entry[n] = &Family::General;
}

// A run-time table: the general routine in every entry.
template <typename Family, typename Routine>
void FillRunTime(SpanTable<Routine>& table)
{
    // Entry 0 is included, so a zero count reaches the family's body.
    for (uint32_t n = 0; n < 64; ++n)
        table.entry[n] = &Family::General;
}

void FillCopyFamilies(StaticSpanTables& t);
void Fill565Families(StaticSpanTables& t);
void Fill24Families(StaticSpanTables& t);
void Fill24To32Tables(RunTimeSpanTables& t);

} // namespace SpanParts
