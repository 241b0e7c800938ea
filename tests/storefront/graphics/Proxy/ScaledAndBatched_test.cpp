// The scaled proxy with its cache of scaled copies and the copies made ahead, and the batched
// proxy's record and replay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CBatchedProxyFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/graphics/Proxy/PreparedScales.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// Each 16-bit pixel is stored low byte first, from a pattern that changes with the seed. Different
// seeds give different pictures of the same size.
void Paint(CFrame& frame, uint32_t w, uint32_t h, uint32_t seed)
{
    frame.Create(w, h, 16);
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint16_t v = static_cast<uint16_t>(seed * 977 + i * 131);
        frame.GetPixels()[2 * i] = static_cast<uint8_t>(v);
        frame.GetPixels()[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
}

bool SamePixels(const CFrame& a, const CFrame& b)
{
    // Sizes are compared first, so frames of different sizes never reach the pixel loop.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int32_t y = 0; y < static_cast<int32_t>(a.GetHeight()); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(a.GetWidth()); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

}  // namespace

TEST(ScaledProxy, RectanglesAndPointsScaleByTruncation)
{
    struct Case {
        const char* name;
        Rect in;
        float sx, sy;
        Rect expected;
    } cases[] = {
        {"half", {3, 5, 13, 9}, 0.5f, 0.5f, {1, 2, 6, 4}},
        {"size truncated apart from the corner", {1, 1, 4, 4}, 0.5f, 0.5f, {0, 0, 1, 1}},
        {"double", {-2, 1, 3, 2}, 2.0f, 2.0f, {-4, 2, 6, 4}},
        {"uneven axes", {10, 10, 20, 20}, 1.5f, 0.25f, {15, 2, 30, 4}},
    };
    // The corner and the size are truncated separately. For {1,1,4,4} at 0.5, the corner is 0.5→0
    // and the width is 3*0.5 = 1.5→1, so the right edge is 0+1 = 1, not 4*0.5 = 2. For "uneven
    // axes", the top is 10*0.25 = 2.5→2, the height is 2.5→2, and the bottom is 4.
    for (const Case& c : cases)
        EXPECT_EQ(CScaledProxyFrame::ScaleRect(c.in, c.sx, c.sy), c.expected) << c.name;

    CFrame target;
    target.Create(40, 40, 16);
    CScaledProxyFrame proxy(&target);
    ASSERT_TRUE(proxy.SetScale(0.5f, 0.5f));
    EXPECT_FALSE(proxy.SetScale(0.0f, 1.0f)) << "a zero scale is refused";
    EXPECT_FALSE(proxy.SetScale(NAN, 1.0f));
    // The refused scales leave the earlier 0.5 in place.
    EXPECT_FLOAT_EQ(proxy.GetScaleX(), 0.5f);
    Rect rect;
    proxy.GetRect(rect);
    // The 40-pixel target divided by a 0.5 scale gives 80.
    EXPECT_EQ(rect, (Rect{0, 0, 80, 80})) << "the target seen through 1/scale";
    CColour white(255, 255, 255, 255);
    proxy.SetPixel(9, 7, white);
    // (9,7)*0.5 = (4.5,3.5) truncates to (4,3).
    EXPECT_NE(target.GetPixel(4, 3), 0u);
    proxy.FillRect(Rect{20, 20, 30, 24}, white);
    EXPECT_NE(target.GetPixel(14, 11), 0u);
    // The fill scales to {10,10,15,12}: the corner 20*0.5 = 10, and the width 10*0.5 = 5. Column
    // 14 is inside and column 15, at the exclusive edge, stays clear.
    EXPECT_EQ(target.GetPixel(15, 11), 0u);
}

TEST(ScaledProxy, AntiAliasedLinesScaleTheirEndPointsWithoutTruncation)
{
    struct Case {
        const char* name;
        float sx, sy;
        float in[4];
        float expected[4];
    } cases[] = {
        {"half: fractions kept", 0.5f, 0.5f, {3.0f, 5.0f, 29.0f, 17.0f}, {1.5f, 2.5f, 14.5f, 8.5f}},
        {"uneven axes", 1.5f, 0.25f, {2.5f, 40.0f, 12.0f, 4.0f}, {3.75f, 10.0f, 18.0f, 1.0f}},
    };
    CColour white(255, 255, 255, 255);
    for (const Case& c : cases) {
        CFrame through, direct;
        through.Create(24, 16, 16);
        direct.Create(24, 16, 16);
        CScaledProxyFrame proxy(&through);
        ASSERT_TRUE(proxy.SetScale(c.sx, c.sy)) << c.name;
        // The end points are multiplied but keep their fractions. For example 2.5*1.5 = 3.75 and
        // 40*0.25 = 10.
        proxy.DrawAntiAliasedLine(c.in[0], c.in[1], c.in[2], c.in[3], white);
        direct.DrawAntiAliasedLine(c.expected[0], c.expected[1], c.expected[2], c.expected[3], white);
        EXPECT_TRUE(SamePixels(through, direct)) << c.name;
        CFrame blank;
        blank.Create(24, 16, 16);
        // The blank check makes sure the equality above is not just two empty frames.
        EXPECT_FALSE(SamePixels(through, blank)) << c.name << ": the line was drawn";
    }
}

TEST(ScaledProxy, BlitsACachedScaledCopyAndRebuildsItForAnotherSize)
{
    DisplayDepth depth(16);
    CFrame source;
    Paint(source, 8, 6, 1);
    source.SetPosition(2, 4);
    CFrame target;
    target.Create(32, 32, 16);
    CScaledProxyFrame proxy(&target);
    ASSERT_TRUE(proxy.SetScale(0.5f, 0.5f));
    Rect from{2, 4, 10, 10};
    Rect to{8, 8, 16, 14};
    // The source is placed at (2,4), so {2,4,10,10} covers all of it. The destination {8,8,16,14}
    // at 0.5 becomes {4,4,8,7}, a 4x3 area, so a 4x3 copy is cached.
    ASSERT_TRUE(proxy.Blit(&source, from, to, &NormalRegistry::Instance()));
    CFrame* copy = GetScaledFrame(&source, 4, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetScaledFrame(&source, 4, 3), copy) << "the same size reuses the copy";
    // ScaleFrame returns a new frame that the caller deletes. It is used only as the reference
    // picture.
    CFrame* expected = ScaleFrame(&source, 4, 3);
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(SamePixels(*copy, *expected));
    // The cached copy is drawn starting at the scaled corner (4,4).
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetPixel(4 + x, 4 + y), expected->GetPixel(x, y)) << x << "," << y;
    delete expected;

    ASSERT_TRUE(proxy.SetScale(0.25f, 0.5f));
    Rect from2{2, 4, 10, 10};
    Rect to2{0, 0, 8, 6};
    // At 0.25 by 0.5, the destination {0,0,8,6} becomes 8*0.25 = 2 wide and 6*0.5 = 3 high, so a
    // 2x3 copy is built.
    ASSERT_TRUE(proxy.Blit(&source, from2, to2, &NormalRegistry::Instance()));
    CFrame* other = GetScaledFrame(&source, 2, 3);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetWidth(), 2u) << "another scale rebuilds the copy";
    // A null source or a zero size gives no copy.
    EXPECT_EQ(GetScaledFrame(nullptr, 2, 2), nullptr);
    EXPECT_EQ(GetScaledFrame(&source, 0, 3), nullptr);
}

TEST(ScaledProxy, CopiesGoWithTheirSource)
{
    DisplayDepth depth(16);
    // Several rounds of new and delete are run, so a released copy can be checked again when a
    // later source is created.
    for (int round = 0; round < 3; ++round) {
        auto* source = new CFrame;
        Paint(*source, 6, 6, static_cast<uint32_t>(round));
        CFrame* copy = GetScaledFrame(source, 3, 3);
        ASSERT_NE(copy, nullptr);
        delete source;  // takes its copy along: ASan reports a use after free or a leak otherwise
    }
}

// A copy made ahead is ScaleFrame's to the pixel, handed over once and only for its own picture at
// its own size; it goes with its picture (a picture made later at the same address finds none).
TEST(ScaledProxy, ACopyMadeAheadIsTakenOnceForItsPictureAndSizeAndGoesWithIt)
{
    DisplayDepth depth(16);
    // Copies left by other tests are dropped first, so the counts below start at zero.
    DropPreparedScaledCopies();
    CFrame source;
    Paint(source, 8, 6, 3);
    CFrame other;
    Paint(other, 8, 6, 4);
    PrepareScaledCopy(&source, 5, 4);
    PrepareScaledCopy(&source, 5, 4);
    EXPECT_EQ(CountPreparedScaledCopies(), 1u) << "one copy a picture and size";
    // A lookup needs both the picture and the size to match. A miss leaves the prepared copy in
    // place, since it is still taken below.
    EXPECT_EQ(TakePreparedScaledCopy(&source, 4, 4), nullptr) << "another size";
    EXPECT_EQ(TakePreparedScaledCopy(&other, 5, 4), nullptr) << "another picture";
    // The copy is handed over as a unique_ptr, so the caller owns it from here on.
    std::unique_ptr<CFrame> taken = TakePreparedScaledCopy(&source, 5, 4);
    ASSERT_NE(taken, nullptr);
    std::unique_ptr<CFrame> now(ScaleFrame(&source, 5, 4));
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(SamePixels(*taken, *now));
    EXPECT_EQ(TakePreparedScaledCopy(&source, 5, 4), nullptr) << "taken once";

    for (int round = 0; round < 3; ++round) {
        auto* gone = new CFrame;
        Paint(*gone, 6, 6, static_cast<uint32_t>(round));
        PrepareScaledCopy(gone, 3, 3);
        PrepareScaledCopy(&source, 3, 3);
        // Each round holds two copies, one for each picture, at the same size.
        ASSERT_EQ(CountPreparedScaledCopies(), 2u);
        delete gone;  // takes its copy along: ASan reports a leak otherwise
        EXPECT_EQ(CountPreparedScaledCopies(), 1u);
        DropPreparedScaledCopies();
        EXPECT_EQ(CountPreparedScaledCopies(), 0u);
    }
}

TEST(BatchedProxy, ReplayEqualsDirectDrawing)
{
    DisplayDepth depth(16);
    CFrame sprite;
    Paint(sprite, 5, 4, 3);
    CColour half(200, 100, 50, 128);
    CColour blue(0, 0, 255, 255);
    // The same calls are made through the batched proxy and, below, straight on a plain frame.
    auto draw = [&](CFrameInterface& frame) {
        frame.FillRect(Rect{1, 1, 12, 9}, half);
        frame.DrawLine(0, 15, 15, 0, blue);
        frame.SetPixel(3, 12, half);
        Rect from{0, 0, 5, 4};
        Rect to{6, 6, 11, 10};
        (void)frame.Blit(&sprite, from, to, &NormalRegistry::Instance());
        frame.ClearRect(Rect{2, 2, 4, 4});
    };
    CFrame direct;
    direct.Create(16, 16, 16);
    CColour opaque(200, 100, 50, 255);
    // Fills are replayed opaque: the direct drawing uses the same colour at alpha 255.
    direct.FillRect(Rect{1, 1, 12, 9}, opaque);
    direct.DrawLine(0, 15, 15, 0, blue);
    // The pixel, like the fill, is drawn with the opaque colour.
    direct.SetPixel(3, 12, opaque);
    Rect from{0, 0, 5, 4};
    Rect to{6, 6, 11, 10};
    (void)direct.Blit(&sprite, from, to, &NormalRegistry::Instance());
    direct.ClearRect(Rect{2, 2, 4, 4});

    CFrame first;
    first.Create(16, 16, 16);
    CFrame second;
    second.Create(16, 16, 16);
    CBatchedProxyFrame batch(&first);
    draw(batch);
    // EndBatch closes the recording. Drawing happens only on Replay.
    batch.EndBatch();
    EXPECT_EQ(first.GetPixel(1, 1), 0u) << "nothing is drawn while recording";
    batch.Replay();
    // Changing the target does not drop the records, so the same batch draws again into the second
    // frame.
    batch.SetTarget(&second);
    batch.Replay();
    EXPECT_TRUE(SamePixels(first, direct));
    EXPECT_TRUE(SamePixels(second, direct)) << "a batch replays into each target";

    CColour white(255, 255, 255, 255);
    // This fill comes after EndBatch and falls outside the replayed records.
    batch.FillRect(Rect{0, 0, 16, 16}, white);
    batch.Replay();
    EXPECT_TRUE(SamePixels(second, direct)) << "records behind the end are not replayed";
}

TEST(BatchedProxy, AntiAliasedLinesReplayInTheirPlace)
{
    // A fill over part of a line, then another line over the fill: drawn out of order, the fill
    // would cover the first line or the second line would lie under the fill.
    CColour red(255, 0, 0, 255);
    CColour green(0, 255, 0, 200);
    CColour opaqueGreen(0, 255, 0, 255);
    CFrame direct, target;
    direct.Create(20, 20, 16);
    target.Create(20, 20, 16);
    // The direct drawing uses opaque green in both places, since the batch makes its alpha-200
    // green opaque on replay.
    direct.DrawAntiAliasedLine(0.5f, 2.25f, 19.0f, 15.5f, red);
    direct.FillRect(Rect{4, 4, 12, 12}, opaqueGreen);
    direct.DrawAntiAliasedLine(18.0f, 1.0f, 2.5f, 17.75f, opaqueGreen);

    CBatchedProxyFrame batch(&target);
    batch.DrawAntiAliasedLine(0.5f, 2.25f, 19.0f, 15.5f, red);
    batch.FillRect(Rect{4, 4, 12, 12}, green);
    batch.DrawAntiAliasedLine(18.0f, 1.0f, 2.5f, 17.75f, green);
    batch.EndBatch();
    CFrame blank;
    blank.Create(20, 20, 16);
    EXPECT_TRUE(SamePixels(target, blank)) << "nothing is drawn while recording";
    batch.Replay();
    EXPECT_TRUE(SamePixels(target, direct)) << "replayed in order, with the colour made opaque";
}

TEST(BatchedProxy, ColourRebuildsAndImmediateOperations)
{
    CFrame target;
    target.Create(8, 8, 16);
    CBatchedProxyFrame batch(&target);
    CColour grey(90, 90, 90, 255);
    CColour other(91, 90, 90, 255);
    batch.FillRect(Rect{0, 0, 2, 2}, grey);
    batch.FillRect(Rect{2, 2, 4, 4}, grey);
    batch.FillRect(Rect{4, 4, 6, 6}, other);
    batch.EndBatch();
    // The counter is static and shared, so only its change across this one Replay is measured.
    const uint32_t before = CBatchedProxyFrame::GetReplayColourBuilds();
    batch.Replay();
    const uint32_t builds = CBatchedProxyFrame::GetReplayColourBuilds() - before;
    EXPECT_GE(builds, 1u);
    // The three fills carry at most two distinct colours. The test accepts one or two builds, but
    // not zero or three.
    EXPECT_LE(builds, 2u) << "two fills of one colour word build the colour once";

    CColour white(255, 255, 255, 255);
    target.Fill(white);
    batch.ClearBatch();
    batch.FillRect(Rect{0, 0, 8, 8}, grey);
    batch.EndBatch();
    // Clear is not recorded: the white target is cleared at once, with no Replay needed.
    batch.Clear();
    EXPECT_EQ(target.GetPixel(5, 5), 0u) << "Clear reaches the target at once";
    static const uint8_t kInvert[256] = {};
    batch.ClearBatch();
    // The table application and the fill after it are both recorded, and both are replayed in
    // order.
    batch.ApplyTableToRect(Rect{0, 0, 8, 8}, kInvert);
    batch.FillRect(Rect{0, 0, 1, 1}, grey);
    batch.EndBatch();
    batch.Replay();
    EXPECT_NE(target.GetPixel(0, 0), 0u) << "a table application is a record of its own; the fill after it replays";
}

TEST(BatchedProxy, BlitsUseTheRegistryStateOfTheirRecording)
{
    DisplayDepth depth(16);
    CFrame sprite;
    Paint(sprite, 2, 2, 5);
    CFrame target;
    target.Create(4, 4, 16);
    NormalRegistry& normal = NormalRegistry::Instance();
    const float saved = normal.GetAlpha();
    // The registry alpha is set to full before recording, so the recorded blit captures alpha 1.0.
    normal.SetAlpha(1.0f);
    CBatchedProxyFrame batch(&target);
    Rect from{0, 0, 2, 2};
    Rect to{0, 0, 2, 2};
    ASSERT_TRUE(batch.Blit(&sprite, from, to, &normal));
    batch.EndBatch();
    // The alpha is changed between recording and replay, so the test can tell which state the
    // replay uses.
    normal.SetAlpha(0.25f);
    batch.Replay();
    EXPECT_FLOAT_EQ(normal.GetAlpha(), 0.25f) << "the registry's own state comes back";
    EXPECT_EQ(target.GetPixel(1, 1), sprite.GetPixel(1, 1)) << "drawn with the recorded full alpha";
    // The registry is a shared instance, so its original alpha is put back for other tests.
    normal.SetAlpha(saved);
}
