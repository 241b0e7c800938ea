// The 5-6-5 "Normal" converters give the same frames whether they run their plain or SIMD forms:
// random frames of widths 1 to 19 drawn inside larger ones (the untouched border stands guard), and a
// frame blended onto itself where source and destination rows overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/RunLengthCopy.h"
#include "storefront/blit/TileRegistry.h"
#include "storefront/graphics/CFrame.h"

namespace {

void Randomise(CFrame& frame, std::mt19937& rng)
{
    const uint32_t bytes = frame.GetWidth() * frame.GetHeight() * frame.GetBytesPerPixel();
    for (uint32_t i = 0; i < bytes; ++i)
        frame.GetPixels()[i] = static_cast<uint8_t>(rng());
}

std::vector<uint8_t> Bytes(CFrame& frame)
{
    const uint8_t* p = frame.GetPixels();
    return std::vector<uint8_t>(p, p + frame.GetWidth() * frame.GetHeight() * frame.GetBytesPerPixel());
}

// Draws source into a copy of dest at (2, 1) with the plain forms forced or not; answers the bytes.
std::vector<uint8_t> DrawWith(bool plain, const CFrame& source, const std::vector<uint8_t>& destBytes, uint32_t destW,
                              uint32_t destH, uint32_t destBits, float alpha)
{
    CFrame dest;
    dest.Create(destW, destH, destBits);
    std::copy(destBytes.begin(), destBytes.end(), dest.GetPixels());
    ForcePlainBlitRoutines(plain);
    NormalRegistry registry;
    registry.SetAlpha(alpha);
    dest.DrawFrame(&source, 2, 1, &registry);
    ForcePlainBlitRoutines(false);
    return Bytes(dest);
}

TEST(NormalConverterForms, PlainAndSimdFormsDrawTheSameFrames)
{
    struct Case {
        const char* name;
        uint32_t destBits;
        float alpha;
    };
    const Case cases[] = {{"565 to 32", 32, 1.0f}, {"565 to 24", 24, 1.0f}, {"565 blend at 0.5", 16, 0.5f},
                          {"565 blend at 0.3", 16, 0.3f}};
    std::mt19937 rng(21);
    for (const Case& c : cases)
        for (uint32_t w = 1; w <= 19; ++w) {
            CFrame source;
            source.Create(w, 3, 16);
            Randomise(source, rng);
            CFrame dest;
            dest.Create(w + 5, 5, c.destBits);
            Randomise(dest, rng);
            const std::vector<uint8_t> before = Bytes(dest);
            EXPECT_EQ(DrawWith(true, source, before, w + 5, 5, c.destBits, c.alpha),
                      DrawWith(false, source, before, w + 5, 5, c.destBits, c.alpha))
                << c.name << " width " << w;
        }
}

TEST(NormalConverterForms, AFrameBlendedOntoItselfKeepsThePlainOrder)
{
    std::mt19937 rng(22);
    CFrame original;
    original.Create(37, 4, 16);
    Randomise(original, rng);
    std::vector<std::vector<uint8_t>> results;
    for (bool plain : {true, false}) {
        CFrame frame;
        frame.Create(37, 4, 16);
        const std::vector<uint8_t> start = Bytes(original);
        std::copy(start.begin(), start.end(), frame.GetPixels());
        ForcePlainBlitRoutines(plain);
        NormalRegistry registry;
        registry.SetAlpha(0.5f);
        frame.DrawFrame(&frame, 3, 0, &registry);
        ForcePlainBlitRoutines(false);
        results.push_back(Bytes(frame));
    }
    EXPECT_EQ(results[0], results[1]);
}

// A disc sprite coded as the loader takes it: an opaque plane, and an edge plane with one coverage byte
// per edge pixel, its rim `rim` pixels wide (runs of at most 63, every row adding up to the width).
struct DiscPlanes {
    std::vector<uint8_t> opaque, edge, coverage;
    std::vector<uint32_t> opaqueRows, edgeRows, coverageRows;
};

DiscPlanes MakeDisc(uint32_t size, float rim, std::mt19937& rng)
{
    DiscPlanes d;
    for (auto* block : {&d.opaque, &d.edge, &d.coverage})
        block->assign(4, 0);
    auto put = [](std::vector<uint8_t>& codes, uint32_t n, bool skip) {
        codes.push_back(static_cast<uint8_t>((skip ? 0x80 : 0x40) | n));
    };
    const float c = size / 2.0f, radius = size / 2.0f - 1;
    for (uint32_t y = 0; y < size; ++y) {
        d.opaqueRows.push_back(static_cast<uint32_t>(d.opaque.size()));
        d.edgeRows.push_back(static_cast<uint32_t>(d.edge.size()));
        d.coverageRows.push_back(static_cast<uint32_t>(d.coverage.size()));
        std::vector<int> kind(size);
        std::vector<uint8_t> cover(size);
        for (uint32_t x = 0; x < size; ++x) {
            const float r = std::sqrt((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c));
            kind[x] = r <= radius - rim ? 2 : r <= radius ? 1 : 0;
            cover[x] = static_cast<uint8_t>(1 + rng() % 254);
        }
        for (int plane : {2, 1}) {
            std::vector<uint8_t>& codes = plane == 2 ? d.opaque : d.edge;
            uint32_t x = 0;
            while (x < size) {
                const bool mine = kind[x] == plane;
                uint32_t n = 0;
                while (x + n < size && (kind[x + n] == plane) == mine && n < 63)
                    ++n;
                put(codes, n, !mine);
                if (mine)
                    for (uint32_t k = 0; k < n; ++k) {
                        const uint32_t v = rng() & 0xFFFF;
                        codes.push_back(static_cast<uint8_t>(v));
                        codes.push_back(static_cast<uint8_t>(v >> 8));
                        if (plane == 1)
                            d.coverage.push_back(cover[x + k]);
                    }
                x += n;
            }
        }
    }
    for (auto* block : {&d.opaque, &d.edge, &d.coverage}) {
        const uint32_t bytes = static_cast<uint32_t>(block->size());
        std::memcpy(block->data(), &bytes, 4);
    }
    return d;
}

// A two-plane sprite frame decodes its runs on its first draw, and draws with them (at full strength
// or blended at the registry's alpha) the bytes of decoding its codes, whole, from a lower row or
// clipped at the destination's edges; a change of planes or format drops them.
TEST(NormalConverterForms, DecodedSpriteRunsDrawTheDecodersBytes)
{
    std::mt19937 rng(31);
    for (uint32_t size : {5u, 9u, 24u, 61u})
        for (float rim : {1.0f, 3.0f, 9.0f}) {
            const std::string name = "disc " + std::to_string(size) + " rim " + std::to_string(rim);
            const DiscPlanes d = MakeDisc(size, rim, rng);
            const RunLengthPlane planes[5] = {{d.opaque.data(), static_cast<uint32_t>(d.opaque.size()), d.opaqueRows.data()},
                                              {},
                                              {},
                                              {d.coverage.data(), static_cast<uint32_t>(d.coverage.size()), d.coverageRows.data()},
                                              {d.edge.data(), static_cast<uint32_t>(d.edge.size()), d.edgeRows.data()}};
            CFrame sprite;
            ASSERT_TRUE(sprite.SetRunLengthPlanes(size, size, 16, PixelFormat::kRunLengthWide, planes)) << name;
            ASSERT_NE(sprite.GetDecodedRuns(), nullptr) << name;
            CFrame dest;
            dest.Create(size + 9, size + 4, 16);
            Randomise(dest, rng);
            const std::vector<uint8_t> before = Bytes(dest);
            // The same draw through the sprite's plain view (which carries no decoded runs) walks the codes.
            const int32_t w = static_cast<int32_t>(size), right = static_cast<int32_t>(size) + 9 - w;
            for (float alpha : {1.0f, 0.5f, 0.3f, 0.9f})
                for (auto [x, y] : {std::pair{2, 1}, std::pair{2, -2}, std::pair{right, 3}, std::pair{-3, 1}}) {
                    const std::string at = name + " alpha " + std::to_string(alpha) + " at " + std::to_string(x) +
                                           ", " + std::to_string(y);
                    CFrame decoded, walked;
                    for (CFrame* frame : {&decoded, &walked}) {
                        frame->Create(size + 9, size + 4, 16);
                        std::copy(before.begin(), before.end(), frame->GetPixels());
                    }
                    NormalRegistry registry;
                    registry.SetAlpha(alpha);
                    decoded.DrawFrame(&sprite, x, y, &registry);
                    const Rect sr{std::max(0, -x), std::max(0, -y), w, w};
                    const Rect dr{x + sr.x1, y + sr.y1, x + w, y + w};
                    const PixelView from = sprite.GetPixelView(), to = walked.GetPixelView();
                    registry.SelectFor(&from, &to)(&from, &sr, &to, &dr, &registry);
                    EXPECT_EQ(Bytes(decoded), Bytes(walked)) << at;
                    EXPECT_NE(Bytes(decoded), before) << at;
                }
        }
    const DiscPlanes d = MakeDisc(8, 2.0f, rng);
    const RunLengthPlane planes[5] = {{d.opaque.data(), static_cast<uint32_t>(d.opaque.size()), d.opaqueRows.data()},
                                      {},
                                      {},
                                      {d.coverage.data(), static_cast<uint32_t>(d.coverage.size()), d.coverageRows.data()},
                                      {d.edge.data(), static_cast<uint32_t>(d.edge.size()), d.edgeRows.data()}};
    CFrame sprite;
    ASSERT_TRUE(sprite.SetRunLengthPlanes(8, 8, 16, PixelFormat::kRunLengthWide, planes));
    sprite.SetFormatWord(PixelFormat::DepthBits(24) | PixelFormat::kRunLengthWide);
    EXPECT_EQ(sprite.GetDecodedRuns(), nullptr) << "another depth";
    sprite.SetFormatWord(PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
    EXPECT_NE(sprite.GetDecodedRuns(), nullptr) << "back to 16 bits";
    sprite.FreePixels();
    EXPECT_EQ(sprite.GetDecodedRuns(), nullptr) << "planes freed";
}

// A sprite's draws of whole rows take its decoded runs (the walk of its codes gives the same bytes, so
// only the runs' own count tells the paths apart); a draw cut at the left edge or with the plain
// routines forced walks the codes.
TEST(NormalConverterForms, WholeRowDrawsOfASpriteTakeItsDecodedRuns)
{
    std::mt19937 rng(53);
    const uint32_t size = 16;
    const DiscPlanes d = MakeDisc(size, 2.0f, rng);
    const RunLengthPlane planes[5] = {{d.opaque.data(), static_cast<uint32_t>(d.opaque.size()), d.opaqueRows.data()},
                                      {},
                                      {},
                                      {d.coverage.data(), static_cast<uint32_t>(d.coverage.size()), d.coverageRows.data()},
                                      {d.edge.data(), static_cast<uint32_t>(d.edge.size()), d.edgeRows.data()}};
    CFrame sprite;
    ASSERT_TRUE(sprite.SetRunLengthPlanes(size, size, 16, PixelFormat::kRunLengthWide, planes));
    const RunLengthCopy::DecodedRuns16* runs = sprite.GetDecodedRuns();
    ASSERT_NE(runs, nullptr);
    struct Case {
        const char* name;
        float alpha;
        int32_t x, y;
        bool plain;
        uint64_t draws;  // draws the runs gain
    };
    const Case cases[] = {
        {"whole, full strength", 1.0f, 2, 1, false, 1},
        {"whole, blended", 0.5f, 2, 1, false, 1},
        {"from a lower row", 1.0f, 2, -3, false, 1},
        {"cut at the left edge", 1.0f, -3, 1, false, 0},
        {"plain routines forced", 1.0f, 2, 1, true, 0},
    };
    for (const Case& c : cases) {
        CFrame dest;
        dest.Create(size + 6, size + 4, 16);
        const uint64_t before = runs->DrawCount();
        ForcePlainBlitRoutines(c.plain);
        NormalRegistry registry;
        registry.SetAlpha(c.alpha);
        dest.DrawFrame(&sprite, c.x, c.y, &registry);
        ForcePlainBlitRoutines(false);
        ASSERT_EQ(sprite.GetDecodedRuns(), runs) << c.name << ": the runs were decoded again";
        EXPECT_EQ(runs->DrawCount() - before, c.draws) << c.name;
    }
}

// A sprite recoloured in place by a texture (its codes rewritten) after a draw that decoded its runs
// draws the new colours: the runs decoded from the old codes are dropped, at full strength and blended.
TEST(NormalConverterForms, ARecolouredSpriteDrawsItsNewColours)
{
    std::mt19937 rng(47);
    const uint32_t size = 24;
    const DiscPlanes d = MakeDisc(size, 3.0f, rng);
    const RunLengthPlane planes[5] = {{d.opaque.data(), static_cast<uint32_t>(d.opaque.size()), d.opaqueRows.data()},
                                      {},
                                      {},
                                      {d.coverage.data(), static_cast<uint32_t>(d.coverage.size()), d.coverageRows.data()},
                                      {d.edge.data(), static_cast<uint32_t>(d.edge.size()), d.edgeRows.data()}};
    for (float alpha : {1.0f, 0.5f}) {
        const std::string name = "alpha " + std::to_string(alpha);
        CFrame sprite, texture;
        ASSERT_TRUE(sprite.SetRunLengthPlanes(size, size, 16, PixelFormat::kRunLengthWide, planes)) << name;
        texture.Create(8, 8, 16);
        Randomise(texture, rng);
        NormalRegistry registry;
        registry.SetAlpha(alpha);
        CFrame first, after, walked;
        for (CFrame* frame : {&first, &after, &walked}) {
            frame->Create(size, size, 16);
            frame->FillBytes(0x5A);
        }
        first.DrawFrame(&sprite, 0, 0, &registry);
        ASSERT_TRUE(sprite.DrawFrame(&texture, 0, 0, &TileRegistry::Instance())) << name;
        after.DrawFrame(&sprite, 0, 0, &registry);
        // The recoloured codes walked through the sprite's plain view, which carries no decoded runs.
        const Rect r{0, 0, static_cast<int32_t>(size), static_cast<int32_t>(size)};
        const PixelView from = sprite.GetPixelView(), to = walked.GetPixelView();
        registry.SelectFor(&from, &to)(&from, &r, &to, &r, &registry);
        EXPECT_NE(Bytes(first), Bytes(walked)) << name << ": the recolour changed nothing";
        EXPECT_EQ(Bytes(after), Bytes(walked)) << name;
    }
}

} // namespace
