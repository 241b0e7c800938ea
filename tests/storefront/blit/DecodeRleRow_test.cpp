// The shared run-length row decoder: clipping at both edges, skips and the data it consumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storefront/blit/SpanRoutines.h"

namespace {

// Decodes one 8-bit row into a 12-pixel destination row filled with '.', writing each pixel's byte.
std::string Decode(const std::vector<uint8_t>& codes, Rect source, Rect dest)
{
    std::string row(12, '.');
    auto* out = reinterpret_cast<uint8_t*>(row.data());
    DecodeRleRow<1, 1>(
        codes.data(), nullptr, source, out, dest,
        [](uint8_t* at, const uint8_t* data, const uint8_t*, uint32_t m) {
            for (uint32_t i = 0; i < m; ++i)
                at[i] = data[i];
        },
        [](uint8_t* at, uint32_t value, const uint8_t*, uint32_t m) {
            for (uint32_t i = 0; i < m; ++i)
                at[i] = static_cast<uint8_t>(value);
        });
    return row;
}

TEST(DecodeRleRow, ClipsAndSkipsAsTheCodeSays)
{
    // Row of 10: skip 2, literal "abcd", repeat 'x' x 3, skip 0, skip 1.
    const std::vector<uint8_t> row = {0x82, 0x44, 'a', 'b', 'c', 'd', 0x03, 'x', 0x80, 0x81};
    struct Case {
        const char* name;
        Rect source, dest;
        const char* want;
    } cases[] = {
        {"whole row", {0, 0, 10, 1}, {0, 0, 10, 1}, "..abcdxxx..."},
        {"moved right", {0, 0, 10, 1}, {2, 0, 12, 1}, "....abcdxxx."},
        {"literal crossing the left clip", {4, 0, 10, 1}, {0, 0, 6, 1}, "cdxxx......."},
        {"run ending exactly at the left clip", {6, 0, 10, 1}, {0, 0, 4, 1}, "xxx........."},
        {"right clip cuts the literal", {0, 0, 4, 1}, {0, 0, 4, 1}, "..ab........"},
        {"window inside the repeat run", {7, 0, 8, 1}, {3, 0, 4, 1}, "...x........"},
        {"nothing left of the right edge", {0, 0, 10, 1}, {12, 0, 12, 1}, "............"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(row, c.source, c.dest), c.want) << c.name;
}

TEST(DecodeRleRow, CoverageFollowsLiteralPixelsAndRepeatRuns)
{
    // Literal of 3 (coverages 10, 20, 30), repeat of 2 (coverage 40); clipped one pixel from the left.
    const std::vector<uint8_t> codes = {0x43, 1, 2, 3, 0x02, 9};
    const std::vector<uint8_t> coverage = {10, 20, 30, 40};
    std::vector<uint32_t> seen;
    uint8_t row[8] = {};
    DecodeRleRow<1, 1>(
        codes.data(), coverage.data(), Rect{1, 0, 5, 1}, row, Rect{0, 0, 4, 1},
        [&](uint8_t*, const uint8_t* data, const uint8_t* c, uint32_t m) {
            for (uint32_t i = 0; i < m; ++i)
                seen.push_back(data[i] * 1000u + c[i]);
        },
        [&](uint8_t*, uint32_t value, const uint8_t* c, uint32_t m) {
            for (uint32_t i = 0; i < m; ++i)
                seen.push_back(value * 1000u + *c);
        });
    EXPECT_EQ(seen, (std::vector<uint32_t>{2020, 3030, 9040, 9040}));
}

} // namespace
