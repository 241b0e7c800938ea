// The dirty-rectangle frame: cell extents, merged runs, background restore and copies into a mirror.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"

namespace {

// Runs are kept in the order ForEachRun reports them. The tables below compare ordered vectors, so
// that order is part of what is tested.
std::vector<Rect> Runs(const DirtyRectGrid& grid)
{
    std::vector<Rect> runs;
    grid.ForEachRun([&](const Rect& r) { runs.push_back(r); });
    return runs;
}

}  // namespace

// For a 100x70 grid, the expected runs show 32-pixel cells: 100/32 rounds up to 4 across and 70/32
// rounds up to 3 down.
TEST(DirtyRectGrid, EdgeList)
{
    struct Case {
        const char* name;
        std::vector<Rect> marks;
        std::vector<Rect> runs;
    } cases[] = {
        {"corner pixel", {{99, 69, 100, 70}}, {{99, 69, 100, 70}}},
        {"two marks in one cell", {{0, 0, 10, 10}, {20, 5, 30, 8}}, {{0, 0, 30, 10}}},
        {"full width merges", {{0, 0, 100, 32}}, {{0, 0, 100, 32}}},
        {"different heights split", {{0, 0, 64, 10}, {32, 0, 64, 12}}, {{0, 0, 32, 10}, {32, 0, 64, 12}}},
        {"gap splits", {{0, 0, 20, 5}, {64, 0, 70, 5}}, {{0, 0, 20, 5}, {64, 0, 70, 5}}},
        {"outside is dropped", {{200, 200, 300, 300}}, {}},
    };
    // Each case uses a fresh grid, so marks never carry over between cases.
    for (const Case& c : cases) {
        DirtyRectGrid grid;
        grid.SetSize(100, 70);
        EXPECT_EQ(grid.GetCellsAcross(), 4u) << c.name;
        EXPECT_EQ(grid.GetCellsDown(), 3u) << c.name;
        for (const Rect& m : c.marks)
            grid.MarkRect(m);
        // The cases show how cells merge and split. Marks in one cell merge into their bounding
        // box, {0,0,30,10}. Neighbouring cells merge across a row only when their vertical extents
        // match. The 10 and 12 heights stay apart. An empty cell between marks splits them, and
        // marks wholly outside the grid leave no run.
        EXPECT_EQ(Runs(grid), c.runs) << c.name;
    }
    DirtyRectGrid grid;
    grid.SetSize(100, 70);
    grid.MarkPoint(99, 69);
    // Point (99,69) falls in cell (99/32, 69/32) = (3,2).
    const DirtyRectGrid::Cell* cell = grid.GetCell(3, 2);
    ASSERT_NE(cell, nullptr);
    // The cell stores bounds relative to its own corner, with exclusive maxima: 99-96 = 3 and
    // 69-64 = 5, giving {3,5,4,6}.
    EXPECT_EQ((std::vector<int>{cell->minX, cell->minY, cell->maxX, cell->maxY}), (std::vector<int>{3, 5, 4, 6}));
}

TEST(CDirtyRectFrame, AllDirtyListsOneRunPerCellRow)
{
    CDirtyRectFrame frame;
    frame.SetBufferCount(1);
    frame.Create(100, 70, 16);
    CFrame target;
    target.Create(200, 200, 16);
    // A fresh frame is all dirty. It yields one full-width run per cell row, and the last row is
    // cut to the frame's 70-pixel height.
    std::vector<Rect> expected = {{0, 0, 100, 32}, {0, 32, 100, 64}, {0, 64, 100, 70}};
    EXPECT_EQ(frame.CollectDirtyRects(target, 0, 0), expected);
    EXPECT_EQ(frame.CollectDirtyRects(target, 0, 0), expected) << "collecting changes nothing";
    frame.BlitDirtyTo(target, 0, 0, &NormalRegistry::Instance());
    frame.Clear();
    // After a blit and a Clear, the same runs come back once more. Only the next blit leaves
    // nothing to collect.
    EXPECT_EQ(frame.CollectDirtyRects(target, 0, 0), expected) << "the last copy is sent again once";
    frame.BlitDirtyTo(target, 0, 0, &NormalRegistry::Instance());
    EXPECT_TRUE(frame.CollectDirtyRects(target, 0, 0).empty());
}

TEST(CDirtyRectFrame, ClearRestoresColourOrZero)
{
    for (uint32_t alpha : {255u, 0u}) {
        CDirtyRectFrame frame;
        frame.SetBufferCount(1);
        frame.Create(40, 40, 16);
        frame.SetBackgroundColour(CColour(0, 0, 255, alpha));
        frame.Clear();
        CColour white(255, 255, 255, 255);
        frame.FillRect(Rect{1, 1, 5, 5}, white);
        frame.Clear();
        // An opaque blue background restores as 0x001F. A background colour with alpha 0 restores
        // zero.
        EXPECT_EQ(frame.GetPixel(2, 2), alpha != 0 ? 0x001Fu : 0u) << alpha;
    }
}

TEST(CDirtyRectFrame, SmallerBackgroundIsNotOverRead)
{
    CDirtyRectFrame frame;
    frame.SetBufferCount(1);
    frame.Create(64, 64, 16);
    CFrame back;
    back.Create(10, 10, 16);
    CColour red(255, 0, 0, 255);
    back.Fill(red);
    frame.SetBackground(&back);
    frame.Clear();
    // The 10x10 red background is restored only over its own extent. Pixel (20,20) lies beyond it
    // and stays zero.
    EXPECT_EQ(frame.GetPixel(5, 5), 0xF800u);
    EXPECT_EQ(frame.GetPixel(20, 20), 0u);
}

TEST(CDirtyRectFrame, RandomDrawingCopiedByRunsEqualsAFullCopy)
{
    // A mirror that only ever receives dirty runs must equal the surface after every pass.
    CDirtyRectFrame frame;
    frame.SetBufferCount(1);
    frame.Create(150, 90, 16);
    CFrame background;
    background.Create(150, 90, 16);
    // The background gets a byte-wise pattern (i*13), so restoring the wrong area would show up as
    // a mismatch.
    for (uint32_t i = 0; i < 150 * 90 * 2; ++i)
        background.GetPixels()[i] = static_cast<uint8_t>(i * 13);
    frame.SetBackground(&background);
    frame.Clear();
    CFrame mirror;
    mirror.Create(150, 90, 16);
    uint32_t seed = 7;
    // The generator is seeded with a fixed value, so every run draws the same sequence. The shift
    // drops the low bits before the modulo.
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    CFrame sprite;
    sprite.Create(7, 5, 16);
    CColour green(0, 255, 0, 255);
    sprite.Fill(green);
    for (int pass = 0; pass < 40; ++pass) {
        // Each pass makes 0 to 3 draws. A pass with none checks that an unchanged frame still
        // leaves the mirror equal.
        for (uint32_t k = next(4); k-- > 0;) {
            CColour c(next(256), next(256), next(256), 255);
            // Origins run from -10 to 159 in x and -10 to 99 in y, so shapes cross every edge of
            // the 150x90 frame.
            int32_t x = static_cast<int32_t>(next(170)) - 10, y = static_cast<int32_t>(next(110)) - 10;
            switch (next(4)) {
            case 0: frame.FillRect(Rect{x, y, x + static_cast<int32_t>(next(40)), y + static_cast<int32_t>(next(40))}, c); break;
            case 1: frame.SetPixel(x, y, c); break;
            case 2: frame.DrawLine(x, y, x + 20, y + 7, c); break;
            default: frame.DrawFrame(&sprite, x, y, &NormalRegistry::Instance()); break;
            }
        }
        frame.BlitDirtyTo(mirror, 0, 0, &NormalRegistry::Instance());
        // At depth 16 each pixel takes 2 bytes, hence 150*90*2.
        ASSERT_EQ(std::memcmp(mirror.GetPixels(), frame.GetPixels(), 150 * 90 * 2), 0) << "pass " << pass;
        // Clear restores the background after each pass. The next pass's runs must therefore carry
        // those restored areas into the mirror as well.
        frame.Clear();
    }
}
