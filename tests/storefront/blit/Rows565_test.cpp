// Every instruction-set form of the whole-row 5-6-5 routines (expansion to 32 and 24 bits, truncating
// blend) and the eight-lane run-length blend spans give the plain bytes: random pixels and weights,
// widths 1 to 40, odd byte offsets, guard bytes around the destination.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/Blend565QuadAvx2.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/SpanRoutines.h"
#include "storefront/core/os/CCpuInfo.h"

namespace {

// Number of guard bytes on each side of every destination; ExpectGuardsKept checks them.
constexpr size_t kGuard = 11;
constexpr uint8_t kGuardByte = 0xC5;

struct FormCase {
    const char* name;
    BlitForm form;
};

// Each form is compared against the plain form and skipped where BlitFormAvailable reports it
// absent.
const FormCase kForms[] = {{"sse2", BlitForm::Sse2}, {"avx2", BlitForm::Avx2}};

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// A destination of count pixels at a byte offset inside guard bytes; the routine writes at kGuard + offset.
std::vector<uint8_t> GuardedDest(std::mt19937& rng, uint32_t count, uint32_t bytes, uint32_t offset)
{
    // Layout: kGuard + offset guard bytes, then count * bytes random payload bytes, then kGuard
    // more guard bytes.
    std::vector<uint8_t> out(2 * kGuard + offset + size_t(count) * bytes, kGuardByte);
    for (size_t i = 0; i < size_t(count) * bytes; ++i)
        out[kGuard + offset + i] = static_cast<uint8_t>(rng());
    return out;
}

// payload is a byte length; every byte outside [kGuard + offset, kGuard + offset + payload) must
// still hold kGuardByte.
void ExpectGuardsKept(const std::vector<uint8_t>& d, uint32_t offset, uint32_t payload, const std::string& where)
{
    for (size_t i = 0; i < kGuard + offset; ++i)
        ASSERT_EQ(d[i], kGuardByte) << where << " guard before, byte " << i;
    for (size_t i = kGuard + offset + payload; i < d.size(); ++i)
        ASSERT_EQ(d[i], kGuardByte) << where << " guard after, byte " << i;
}

// Both tables must map the top value to 255. For five bits, 31 * 1053 + 65 = 32708, and shifting
// right by 7 gives 255. For six bits, 63 * 259 + 33 = 16350, and shifting right by 6 gives 255.
// Zero maps to 0 in both.
TEST(Rows565, ExpansionTablesAreTheLaneFormulas)
{
    for (uint32_t v = 0; v < 32; ++v)
        EXPECT_EQ(kFiveToEight[v], (v * 1053 + 65) >> 7) << "five-bit " << v;
    for (uint32_t v = 0; v < 64; ++v)
        EXPECT_EQ(kSixToEight[v], (v * 259 + 33) >> 6) << "six-bit " << v;
}

TEST(Rows565, ExpansionFormsGiveThePlainBytes)
{
    struct Expansion {
        const char* name;
        uint32_t bytes;
        Expand565Row (*in)(BlitForm);
    };
    const Expansion expansions[] = {{"to 32", 4, Expand565To32RowIn}, {"to 24", 3, Expand565To24RowIn}};
    std::mt19937 rng(7);
    for (const Expansion& e : expansions)
        for (const FormCase& f : kForms) {
            if (!BlitFormAvailable(f.form))
                continue;
            for (uint32_t n = 1; n <= 40; ++n)
                for (uint32_t offset = 0; offset < 3; ++offset) {
                    const std::string where = std::string(e.name) + " " + f.name + " width " + std::to_string(n) +
                                              " offset " + std::to_string(offset);
                    // The source has 2n + 1 bytes so that shifting it by offset % 2 gives an odd
                    // start without reading past the end.
                    const std::vector<uint8_t> source = RandomBytes(rng, 2 * n + 1);
                    std::vector<uint8_t> want = GuardedDest(rng, n, e.bytes, offset);
                    // want and got start as identical copies, so any difference comes from bytes
                    // the two forms wrote differently.
                    std::vector<uint8_t> got = want;
                    e.in(BlitForm::Plain)(want.data() + kGuard + offset, source.data() + offset % 2, n);
                    e.in(f.form)(got.data() + kGuard + offset, source.data() + offset % 2, n);
                    ASSERT_EQ(want, got) << where;
                    ExpectGuardsKept(got, offset, n * e.bytes, where);
                }
        }
}

TEST(Rows565, BlendFormsGiveThePlainBytes)
{
    // The weights cover both ends, 0 and 255, and the neighbours of 8 and 128; rounds 9 to 11 use
    // random weights.
    const uint32_t weights[] = {0, 1, 7, 8, 127, 128, 129, 254, 255};
    std::mt19937 rng(11);
    for (const FormCase& f : kForms) {
        if (!BlitFormAvailable(f.form))
            continue;
        for (uint32_t n = 1; n <= 40; ++n)
            for (uint32_t round = 0; round < 12; ++round) {
                const uint32_t w = round < 9 ? weights[round] : rng() & 0xFF;
                // The destination offset cycles through 0 to 2 and the source shift through 0 and
                // 1 as the rounds go.
                const uint32_t offset = round % 3;
                const std::string where = std::string(f.name) + " width " + std::to_string(n) + " weight " +
                                          std::to_string(w) + " offset " + std::to_string(offset);
                const std::vector<uint8_t> source = RandomBytes(rng, 2 * n + 1);
                std::vector<uint8_t> want = GuardedDest(rng, n, 2, offset);
                std::vector<uint8_t> got = want;
                Blend565RowIn(BlitForm::Plain)(want.data() + kGuard + offset, source.data() + round % 2, n, w);
                Blend565RowIn(f.form)(got.data() + kGuard + offset, source.data() + round % 2, n, w);
                ASSERT_EQ(want, got) << where;
                ExpectGuardsKept(got, offset, n * 2, where);
            }
    }
}

TEST(Rows565, PlainSwitchChoosesThePlainForm)
{
    // Forcing plain must make ChosenBlitForm return Plain; the switch is turned back off so later
    // tests choose normally.
    ForcePlainBlitRoutines(true);
    EXPECT_EQ(ChosenBlitForm(), BlitForm::Plain);
    ForcePlainBlitRoutines(false);
    // The processor record's own switch (OMBRISK_PLAIN_ROUTINES=1) keeps the plain form.
    CCpuInfo::Instance();  // reads the variable on first use
    EXPECT_EQ(ChosenBlitForm() == BlitForm::Plain, CCpuInfo::PlainRoutinesForced());
    // Asking for the plain form must give the plain 32-bit expansion routine itself.
    EXPECT_EQ(Expand565To32RowIn(BlitForm::Plain), &Rows565::Expand565To32Plain);
}

// The four-lane span families run two groups per register where eight pixels remain (four where the
// sixteen-lane form takes long runs); the result must be
// the four-lane step on every whole group of four and the plain blend on the last n mod 4 pixels.
TEST(Rows565, WideSpansKeepTheGroupAndTailRule)
{
    // The span tables must be built before g_SpanTables is indexed. The weight-128 alpha row is
    // set globally for the combined spans and cleared at the end.
    InitialiseSpanTables();
    std::mt19937 rng(13);
    const uint32_t level = 128;
    g_CurrentAlphaRow = GetAlphaRow(level);
    for (uint32_t i = 0; i < 4 * 63; ++i) {
        // Four rounds of widths 1 to 63.
        const uint32_t round = i / 63, n = 1 + i % 63;
        // Odd rounds hand long literal runs to the sixteen-lane form where the processor has it.
        WideQuadSpanScope wide(round % 2 == 1 && BlitFormAvailable(BlitForm::Avx2));
        const std::vector<uint8_t> source = RandomBytes(rng, 2 * n);
        const std::vector<uint8_t> cover = RandomBytes(rng, n);
        const uint32_t value = rng() & 0xFFFF;
        struct Span {
            const char* name;
            bool literal;
            bool coverage;
            bool combined;
        };
        const Span spans[] = {{"literal alpha", true, false, false},
                              {"repeat alpha", false, false, false},
                              {"literal coverage", true, true, false},
                              {"repeat coverage", false, true, false},
                              {"literal combined", true, true, true},
                              {"repeat combined", false, true, true}};
        for (const Span& sp : spans) {
            std::vector<uint8_t> got = GuardedDest(rng, n, 2, 0);
            std::vector<uint8_t> want = got;
            uint8_t* g = got.data() + kGuard;
            uint8_t* w = want.data() + kGuard;
            for (uint32_t k = 0; k < n; ++k) {
                // Literal spans read pixel k little-endian along with its own coverage byte;
                // repeat spans use one value and cover[0] for every pixel.
                const uint32_t s = sp.literal ? uint32_t(source[2 * k] | (source[2 * k + 1] << 8)) : value;
                const uint32_t c = sp.literal ? cover[k] : cover[0];
                uint32_t weight = level;
                uint32_t laneWeight = level;
                if (sp.coverage && !sp.combined)
                    weight = laneWeight = c;
                // Combined spans use the low byte of the alpha row's entry for the plain tail.
                // Literal groups of four use (c * level) >> 8, so c 200 gives 100; repeat groups
                // use the row's weight for both.
                if (sp.combined) {
                    weight = g_CurrentAlphaRow[c] & 0xFF;
                    laneWeight = sp.literal ? (c * level) >> 8 : weight;
                }
                const uint32_t d = uint32_t(w[2 * k] | (w[2 * k + 1] << 8));
                // n & ~3 counts the pixels in whole groups of four. With n 7, pixels 0 to 3 take
                // the four-lane step and 4 to 6 the plain blend.
                const uint32_t out = k < (n & ~3u) ? Blend565QuadLane(s, d, laneWeight) : Blend565Plain(s, d, weight);
                w[2 * k] = static_cast<uint8_t>(out);
                w[2 * k + 1] = static_cast<uint8_t>(out >> 8);
            }
            // Each table is indexed by width. f21 and f22 are the literal and repeat alpha spans,
            // f19 and f20 the coverage spans, and f23 and f24 the combined ones, matching the six
            // cases above.
            const StaticSpanTables& t = g_SpanTables;
            if (sp.literal && !sp.coverage)
                t.f21[n](g, source.data(), n);
            else if (!sp.literal && !sp.coverage)
                t.f22[n](g, value, n);
            else if (sp.literal && !sp.combined)
                t.f19[n](g, source.data(), cover.data(), n);
            else if (!sp.literal && !sp.combined)
                t.f20[n](g, value, cover[0], n);
            else if (sp.literal)
                t.f23[n](g, source.data(), cover.data(), n);
            else
                t.f24[n](g, value, cover[0], n);
            // Comparing the whole vectors also checks that the guard bytes around the span are
            // untouched.
            ASSERT_EQ(want, got) << sp.name << " width " << n << " round " << round;
        }
    }
    // Cleared so no later test sees this test's alpha row.
    g_CurrentAlphaRow = nullptr;
}

} // namespace
