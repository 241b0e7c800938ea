// Whole-row run-length decoding: the same bytes as the clipped decoder, and never past a row.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/RunLengthCopy.h"
#include "storefront/blit/TransparentMaskRegistry.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Plane;
using blittest::Surface;

struct Pair {
    const char* name;
    std::function<ConverterRegistry*()> make;  // a fresh registry, built under the current switch
    uint32_t sourceBits, flag, destBits;
};

// The registries' run-length pairs, each made fresh so that the plain switch takes effect.
const Pair kPairs[] = {
    {"Normal 8/2 -> 8", [] { return new NormalRegistry; }, 8, 2, 8},
    {"Normal 8/2 -> 16", [] { return new NormalRegistry; }, 8, 2, 16},
    {"Normal 16/4 -> 16", [] { return new NormalRegistry; }, 16, 4, 16},
    {"Normal 16/4 -> 24", [] { return new NormalRegistry; }, 16, 4, 24},
    {"Normal 16/4 -> 32", [] { return new NormalRegistry; }, 16, 4, 32},
    {"Transparent Mask 24/4 -> 24", [] { return new TransparentMaskRegistry; }, 24, 4, 24},
    {"Transparent Mask 24/4 -> 32", [] { return new TransparentMaskRegistry; }, 24, 4, 32},
    {"Amplify 16/4 -> 16", [] { return new AmplifyBlendRegistry; }, 16, 4, 16},
};

// Draws a source of w x h whole into dest at (dx, dy), either in one call or in vertical strips of
// the given width (each strip clipped on the left, the right or both).
void Draw(ConverterRegistry& registry, ConverterRoutine routine, const PixelView& source, int32_t w, int32_t h,
          Surface& dest, int32_t dx, int32_t dy, int32_t strip)
{
    const PixelView dv = dest.View();
    for (int32_t x = 0; x < w; x += strip) {
        const int32_t end = x + strip < w ? x + strip : w;
        const Rect sr{x, 0, end, h};
        const Rect dr{dx + x, dy, dx + end, dy + h};
        routine(&source, &sr, &dv, &dr, &registry);
    }
}

// The whole-row decoder against the clipped one on the same runs (a source whose size the decoders do
// not know takes the clipped decoder); in the plain form also against strips, since plain blends do not
// depend on where runs are cut (the four-lane blends group each run's pixels by four).
void CheckEveryPair(const std::string& form, bool strips)
{
    std::mt19937 rng(41);
    for (const Pair& pair : kPairs)
        for (float alpha : {1.0f, 0.5f, 0.2f})
            for (uint32_t width : {1u, 3u, 17u, 64u, 131u}) {
                const std::string name = form + " " + pair.name + " alpha " + std::to_string(alpha) + " width " +
                                         std::to_string(width);
                const uint32_t height = 5, bytes = pair.sourceBits / 8;
                const uint32_t mask = bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFF;
                const auto opaqueCells = blittest::RandomCells(rng, width, height, mask, false);
                const auto edgeCells = blittest::RandomCells(rng, width, height, mask, true);
                Plane opaque(opaqueCells, bytes), edge(edgeCells, bytes);
                PixelView source(opaque.codes.data(), opaque.rows.data(), width,
                                 PixelFormat::DepthBits(pair.sourceBits) | pair.flag);
                source.SetSize(width, height);
                // 8-bit frames: the second plane is a translucent band; wide frames: edge codes + coverage.
                if (pair.flag == PixelFormat::kRunLengthWide) {
                    source.SetRunBlock(3, edge.codes.data(), edge.rows.data());
                    source.SetRunBlock(2, edge.coverage.data(), edge.coverageRows.data());
                } else {
                    source.SetRunBlock(3, edge.codes.data(), edge.rows.data());
                }
                std::unique_ptr<ConverterRegistry> registry(pair.make());
                registry->SetAlpha(alpha);
                ConverterRoutine routine = registry->Lookup(pair.sourceBits, pair.flag, pair.destBits, 0);
                ASSERT_NE(routine, nullptr) << name;
                PixelView unsized = source;
                unsized.SetSize(0, 0);
                const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
                Surface whole(width + 4, height + 2, pair.destBits / 8);
                whole.Randomise(rng);
                const Surface before = whole;
                Draw(*registry, routine, source, w, h, whole, 2, 1, w);
                Surface clipped = before;
                Draw(*registry, routine, unsized, w, h, clipped, 2, 1, w);
                EXPECT_EQ(whole.pixels, clipped.pixels) << name;
                for (int32_t strip : {1, 5, 16})
                    if (strips && strip < w) {
                        Surface cut = before;
                        Draw(*registry, routine, source, w, h, cut, 2, 1, strip);
                        EXPECT_EQ(whole.pixels, cut.pixels) << name << " strips of " << strip;
                    }
            }
}

// A 16-bit two-plane source over the planes (the edge plane and its coverage when edges), size unknown.
PixelView TwoPlaneView(Plane& opaque, Plane& edge, uint32_t width, bool edges)
{
    PixelView source(opaque.codes.data(), opaque.rows.data(), width, PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
    if (edges) {
        source.SetRunBlock(3, edge.codes.data(), edge.rows.data());
        source.SetRunBlock(2, edge.coverage.data(), edge.coverageRows.data());
    }
    return source;
}

// The four-lane span tables' picture of a frame: the SIMD family's converter called directly on a view
// of unknown size, so it walks the codes through those tables whatever the plain switch says. The
// registry's own choice is no reference here: under the switch it is the plain family, whose edge
// blends truncate where the four-lane ones round, by design.
void DrawFourLaneTables(const PixelView& unsized, const Rect& sr, Surface& dest, const Rect& dr, float alpha = 1.0f)
{
    ASSERT_EQ(unsized.GetWidth(), 0u);
    NormalRegistry registry;
    registry.SetAlpha(alpha);
    const PixelView dv = dest.View();
    NormalRoutines::RunLength16To16Simd(&unsized, &sr, &dv, &dr, &registry);
}

// Draws into a copy of `before` in each instruction-set form the machine has; each must give `want`.
void ExpectEveryForm(const Surface& before, const Surface& want, const std::string& name,
                     const std::function<void(BlitForm, const PixelView&)>& draw)
{
    for (BlitForm form : {BlitForm::Sse2, BlitForm::Avx2}) {
        if (!BlitFormAvailable(form))
            continue;
        Surface got = before;
        draw(form, got.View());
        EXPECT_EQ(got.pixels, want.pixels) << (form == BlitForm::Sse2 ? "SSE2 " : "AVX2 ") << name;
    }
}

TEST(RunLengthWholeRows, WholeRowsGiveTheClippedDecodersBytes)
{
    CheckEveryPair("chosen form", false);
    ForcePlainBlitRoutines(true);
    CheckEveryPair("plain form", true);
    ForcePlainBlitRoutines(false);
}

// Both instruction-set forms of the one-pass sprite decoder, called directly (the converter picks only
// the widest the machine has), against the clipped four-lane table decoder on the same frame.
TEST(RunLengthWholeRows, EveryFormOfTheSpriteDecoderGivesTheTableBytes)
{
    std::mt19937 rng(77);
    for (uint32_t width : {1u, 2u, 7u, 16u, 33u, 64u, 130u})
        for (bool edges : {false, true}) {
            const uint32_t height = 6;
            Plane opaque(blittest::RandomCells(rng, width, height, 0xFFFF, false), 2);
            Plane edge(blittest::RandomCells(rng, width, height, 0xFFFF, true), 2);
            PixelView source = TwoPlaneView(opaque, edge, width, edges);
            PixelView unsized = source;
            source.SetSize(width, height);
            Surface reference(width + 5, height + 3, 2);
            reference.Randomise(rng);
            const Surface before = reference;
            const Rect sr{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
            const Rect dr{3, 2, 3 + static_cast<int32_t>(width), 2 + static_cast<int32_t>(height)};
            DrawFourLaneTables(unsized, sr, reference, dr);
            RunLength::Plane main = RunLength::MainPlaneOf(&source), edgePlane, coverage;
            const bool hasEdges = RunLength::EdgePlanesOf(&source, edgePlane, coverage);
            ASSERT_EQ(hasEdges, edges);
            ExpectEveryForm(before, reference, std::string("width ") + std::to_string(width) + (edges ? " with edges" : ""),
                            [&](BlitForm form, const PixelView& dv) {
                                if (form == BlitForm::Sse2)
                                    RunLengthCopy::WholeRows16Sse2(main, hasEdges ? &edgePlane : nullptr, &coverage, sr, &dv, dr);
                                else
                                    RunLengthCopy::WholeRows16Avx2(main, hasEdges ? &edgePlane : nullptr, &coverage, sr, &dv, dr);
                            });
        }
}

// Sprite-like rows: holes of 0 to 5 cells between runs of 1 to 40 cells, some of them one value
// repeated (repeat codes), so edge runs of every length from 1 past 8 meet the row's ends.
std::vector<std::vector<blittest::Cell>> LongRunCells(std::mt19937& rng, uint32_t w, uint32_t h)
{
    std::vector<std::vector<blittest::Cell>> cells(h, std::vector<blittest::Cell>(w));
    for (auto& row : cells) {
        uint32_t x = rng() % 6;
        while (x < w) {
            const uint32_t n = 1 + rng() % 40;
            const bool repeated = rng() % 4 == 0;
            blittest::Cell c{true, static_cast<uint32_t>(rng() & 0xFFFF), static_cast<uint8_t>(rng())};
            for (uint32_t k = 0; k < n && x < w; ++k, ++x) {
                row[x] = c;
                if (!repeated)
                    c = {true, static_cast<uint32_t>(rng() & 0xFFFF), static_cast<uint8_t>(rng())};
            }
            x += rng() % 6;
        }
    }
    return cells;
}

// The runs decoded once, drawn in each instruction-set form, against the four-lane table decoder on the same
// frame (which walks the codes): widths around the four- and eight-pixel windows, short and long runs,
// opaque and edge runs that overlap (unchecked frames may), and rows starting below the first; at full
// strength (the decoded runs' own draw) and blended at the registry's alpha (through the converter of
// each form, handed a view that carries the decoded runs).
TEST(RunLengthWholeRows, DecodedRunsGiveTheTableBytes)
{
    std::mt19937 rng(93);
    for (float alpha : {1.0f, 0.5f, 0.03f, 0.7f, 0.99f})
        for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 16u, 17u, 33u, 64u, 130u})
            for (bool longRuns : {false, true})
                for (bool edges : {false, true})
                    for (int32_t firstRow : {0, 2}) {
                        const std::string name = "width " + std::to_string(width) + (longRuns ? " long runs" : " short runs") +
                                                 (edges ? " with edges" : "") + " from row " + std::to_string(firstRow) +
                                                 " alpha " + std::to_string(alpha);
                        const uint32_t height = 7;
                        auto cellsOf = [&] {
                            return longRuns ? LongRunCells(rng, width, height)
                                            : blittest::RandomCells(rng, width, height, 0xFFFF, true);
                        };
                        Plane opaque(cellsOf(), 2), edge(cellsOf(), 2);
                        PixelView source = TwoPlaneView(opaque, edge, width, edges);
                        PixelView unsized = source;
                        source.SetSize(width, height);
                        const auto decoded = RunLengthCopy::DecodedRuns16::Build(source);
                        ASSERT_NE(decoded, nullptr) << name;
                        Surface reference(width + 5, height + 3, 2);
                        reference.Randomise(rng);
                        const Surface before = reference;
                        const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
                        const Rect sr{0, firstRow, w, h};
                        const Rect dr{3, 2, 3 + w, 2 + h - firstRow};
                        DrawFourLaneTables(unsized, sr, reference, dr, alpha);
                        PixelView carrying = source;
                        carrying.SetDecodedRuns(decoded.get());
                        NormalRegistry registry;
                        registry.SetAlpha(alpha);
                        ExpectEveryForm(before, reference, name, [&](BlitForm form, const PixelView& dv) {
                            if (alpha < 1.0f && form == BlitForm::Sse2)
                                NormalRoutines::RunLength16To16Sse2(&carrying, &sr, &dv, &dr, &registry);
                            else if (alpha < 1.0f)
                                NormalRoutines::RunLength16To16Avx2(&carrying, &sr, &dv, &dr, &registry);
                            else if (form == BlitForm::Sse2)
                                decoded->DrawSse2(source, sr, &dv, dr);
                            else
                                decoded->DrawAvx2(source, sr, &dv, dr);
                        });
                    }
}

// Opaque runs of every length a code can hold (1 to 63 pixels), literal or repeated, each on a row of
// its own after a hole of 0 to 4 pixels, through both whole-row decoders and the decoded runs in each
// form, whole or a band of rows from the middle: the moves chosen by a run's length give the table
// decoder's bytes and touch nothing beside the run.
TEST(RunLengthWholeRows, OpaqueRunsOfEveryLengthAreCopiedExactly)
{
    struct Case {
        const char* name;
        bool repeated;
        int32_t firstRow, lastRow;  // the source rows drawn, lastRow excluded
    };
    const Case cases[] = {
        {"literal runs, every row", false, 0, 63},
        {"literal runs, rows 5 to 40", false, 5, 40},
        {"repeated runs, every row", true, 0, 63},
        {"repeated runs, rows 17 to 18", true, 17, 18},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(61);
        const uint32_t width = 70, height = 63;
        std::vector<std::vector<blittest::Cell>> cells(height, std::vector<blittest::Cell>(width));
        for (uint32_t n = 1; n <= height; ++n) {
            const uint32_t value = static_cast<uint32_t>(rng()) & 0xFFFF;
            for (uint32_t k = 0; k < n; ++k)
                // Literal: consecutive values differ. Repeated: one value (runs of one and two stay literal).
                cells[n - 1][n % 5 + k] = {true, c.repeated ? value : (static_cast<uint32_t>(rng()) & 0xFFFE) | (k & 1),
                                           255};
        }
        Plane opaque(cells, 2),
            edge(std::vector<std::vector<blittest::Cell>>(height, std::vector<blittest::Cell>(width)), 2);
        PixelView source = TwoPlaneView(opaque, edge, width, false);
        PixelView unsized = source;
        source.SetSize(width, height);
        const auto decoded = RunLengthCopy::DecodedRuns16::Build(source);
        ASSERT_NE(decoded, nullptr) << c.name;
        Surface reference(width + 5, height + 3, 2);
        reference.Randomise(rng);
        const Surface before = reference;
        NormalRegistry registry;
        const Rect sr{0, c.firstRow, static_cast<int32_t>(width), c.lastRow};
        const Rect dr{3, 2, 3 + static_cast<int32_t>(width), 2 + c.lastRow - c.firstRow};
        {
            const PixelView dv = reference.View();
            registry.Lookup(16, 4, 16, 0)(&unsized, &sr, &dv, &dr, &registry);
        }
        const RunLength::Plane main = RunLength::MainPlaneOf(&source);
        RunLength::Plane none{};
        ExpectEveryForm(before, reference, std::string("whole rows, ") + c.name, [&](BlitForm form, const PixelView& dv) {
            if (form == BlitForm::Sse2)
                RunLengthCopy::WholeRows16Sse2(main, nullptr, &none, sr, &dv, dr);
            else
                RunLengthCopy::WholeRows16Avx2(main, nullptr, &none, sr, &dv, dr);
        });
        ExpectEveryForm(before, reference, std::string("decoded runs, ") + c.name, [&](BlitForm form, const PixelView& dv) {
            if (form == BlitForm::Sse2)
                decoded->DrawSse2(source, sr, &dv, dr);
            else
                decoded->DrawAvx2(source, sr, &dv, dr);
        });
    }
}

// Opaque runs that touch (a literal longer than a code holds, repeats beside literals) are joined into
// one copy of up to a row: rows of 64 to 260 touching pixels, starting at columns 0 to 16 so the
// destination's alignment changes from row to row, copied by each form's loop exactly (and, blended,
// still grouped run by run).
TEST(RunLengthWholeRows, JoinedOpaqueRunsAreCopiedExactly)
{
    std::mt19937 rng(71);
    const uint32_t lengths[] = {64, 65, 100, 126, 127, 128, 129, 130, 190, 200, 255, 260};
    const uint32_t width = 280, height = static_cast<uint32_t>(std::size(lengths)) * 2;
    std::vector<std::vector<blittest::Cell>> cells(height, std::vector<blittest::Cell>(width));
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t start = y % 17, length = lengths[y / 2];
        for (uint32_t k = 0; k < length; ++k) {
            // Odd rows: a stretch of one value every 50 pixels (repeat codes) between literal ones.
            const bool repeated = y % 2 == 1 && (k / 50) % 2 == 1;
            cells[y][start + k] = {true, repeated ? 0x1234u : static_cast<uint32_t>(rng() & 0xFFFF), 255};
        }
    }
    Plane opaque(cells, 2), edge(std::vector<std::vector<blittest::Cell>>(height, std::vector<blittest::Cell>(width)), 2);
    PixelView source = TwoPlaneView(opaque, edge, width, false);
    PixelView unsized = source;
    source.SetSize(width, height);
    const auto decoded = RunLengthCopy::DecodedRuns16::Build(source);
    ASSERT_NE(decoded, nullptr);
    PixelView carrying = source;
    carrying.SetDecodedRuns(decoded.get());
    for (float alpha : {1.0f, 0.5f})
        for (int32_t left : {0, 1, 3}) {
            const std::string name = "alpha " + std::to_string(alpha) + " at column " + std::to_string(left);
            Surface reference(width + 5, height + 1, 2);
            reference.Randomise(rng);
            const Surface before = reference;
            const Rect sr{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
            const Rect dr{left, 1, left + static_cast<int32_t>(width), 1 + static_cast<int32_t>(height)};
            DrawFourLaneTables(unsized, sr, reference, dr, alpha);
            NormalRegistry registry;
            registry.SetAlpha(alpha);
            ExpectEveryForm(before, reference, name, [&](BlitForm form, const PixelView& dv) {
                if (form == BlitForm::Sse2)
                    NormalRoutines::RunLength16To16Sse2(&carrying, &sr, &dv, &dr, &registry);
                else
                    NormalRoutines::RunLength16To16Avx2(&carrying, &sr, &dv, &dr, &registry);
            });
        }
}

// Only sized 16-bit two-plane frames are decoded.
TEST(RunLengthWholeRows, OnlySizedWideSixteenBitFramesAreDecoded)
{
    std::mt19937 rng(5);
    Plane opaque(blittest::RandomCells(rng, 8, 2, 0xFFFF, false), 2);
    struct Case {
        const char* name;
        uint32_t format;
        uint32_t width;
        bool decoded;
    };
    const Case cases[] = {
        {"16-bit two-plane", PixelFormat::kDepth16 | PixelFormat::kRunLengthWide, 8, true},
        {"size unknown", PixelFormat::kDepth16 | PixelFormat::kRunLengthWide, 0, false},
        {"24-bit two-plane", PixelFormat::DepthBits(24) | PixelFormat::kRunLengthWide, 8, false},
        {"16-bit plain", PixelFormat::kDepth16, 8, false},
    };
    for (const Case& c : cases) {
        PixelView source(opaque.codes.data(), opaque.rows.data(), 8, c.format);
        source.SetSize(c.width, c.width == 0 ? 0 : 2);
        EXPECT_EQ(RunLengthCopy::DecodedRuns16::Build(source) != nullptr, c.decoded) << c.name;
    }
}

// A frame that skipped the load checks: its runs overrun the row. Whole-row decoding cuts them at
// the row's end like the clipped decoder does; the pixels after the row keep their guard value.
TEST(RunLengthWholeRows, RunsPastTheRowStopAtItsEnd)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> codes;  // one row, 16-bit values
    };
    const Case cases[] = {
        {"literal of 10 in a row of 6", {0x4A, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10}},
        {"repeat of 40 in a row of 6", {0x28, 0x34, 0x12}},
        {"skip then literal over the end", {0x84, 0x43, 1, 1, 2, 2, 3, 3}},
    };
    for (bool plain : {false, true}) {
        ForcePlainBlitRoutines(plain);
        NormalRegistry registry;
        for (const Case& c : cases) {
            std::vector<uint8_t> codes = c.codes;
            std::vector<uint32_t> rows = {0, 0};
            PixelView source(codes.data(), rows.data(), 6, PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
            source.SetSize(6, 1);
            Surface dest(40, 1, 2);
            for (uint32_t x = 0; x < 40; ++x)
                dest.Set(x, 0, 0xBEEF);
            const PixelView dv = dest.View();
            const Rect sr{0, 0, 6, 1}, dr{1, 0, 7, 1};
            registry.Lookup(16, 4, 16, 0)(&source, &sr, &dv, &dr, &registry);
            EXPECT_EQ(dest.Get(0, 0), 0xBEEFu) << c.name;
            for (uint32_t x = 7; x < 40; ++x)
                ASSERT_EQ(dest.Get(x, 0), 0xBEEFu) << c.name << (plain ? " plain" : " chosen") << " column " << x;
        }
    }
    ForcePlainBlitRoutines(false);
}

} // namespace
