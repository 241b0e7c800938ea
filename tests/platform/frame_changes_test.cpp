// Which parts of a frame the presenter sends again: nothing for the same picture, the rows and
// columns that differ otherwise, the whole frame after a size change or a lost screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/FrameChanges.h"

namespace {

using platform::ChangedRect;
using platform::FrameChanges;

constexpr int kW = 10;
constexpr int kH = 40;

std::vector<uint32_t> baseFrame() {
    std::vector<uint32_t> f(kW * kH);
    for (size_t i = 0; i < f.size(); ++i) f[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return f;
}

std::string text(const std::vector<ChangedRect>& rects) {
    std::string out;
    for (const ChangedRect& r : rects)
        out += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height) + ";";
    return out;
}

TEST(FrameChanges, SendsOnlyWhatChanged) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint32_t>&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"same picture", [](std::vector<uint32_t>&) {}, ""},
        {"one pixel", [](std::vector<uint32_t>& f) { f[5 * kW + 3] ^= 1; }, "3,5 1x1;"},
        {"a row's ends", [](std::vector<uint32_t>& f) { f[7 * kW] ^= 1, f[7 * kW + 9] ^= 1; }, "0,7 10x1;"},
        {"near rows join",
         [](std::vector<uint32_t>& f) { f[2 * kW + 4] ^= 1, f[(2 + FrameChanges::kJoinGap) * kW + 6] ^= 1; },
         "4,2 3x9;"},
        {"far rows apart",
         [](std::vector<uint32_t>& f) { f[1 * kW + 1] ^= 1, f[30 * kW + 8] ^= 1; }, "1,1 1x1;8,30 1x1;"},
        {"last row", [](std::vector<uint32_t>& f) { f[(kH - 1) * kW + 9] ^= 1; }, "9,39 1x1;"},
    };
    for (const Case& c : cases) {
        FrameChanges changes;
        std::vector<uint32_t> frame = baseFrame();
        EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), "0,0 10x40;") << c.name;
        c.change(frame);
        EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), c.expected) << c.name;
        // What was sent is now the shown picture.
        EXPECT_EQ(std::vector<uint32_t>(changes.shown(), changes.shown() + kW * kH), frame) << c.name;
        EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), "") << c.name;
    }
}

TEST(FrameChanges, ManyChangesStayWithinTheRectangleLimit) {
    FrameChanges changes;
    std::vector<uint32_t> frame = baseFrame();
    (void)changes.update(frame.data(), kW, kH, kW * 4);
    // Every row 10 apart on a tall frame: more bands than the limit.
    std::vector<uint32_t> tall(kW * 400, 7);
    (void)changes.update(tall.data(), kW, 400, kW * 4);
    for (int y = 0; y < 400; y += FrameChanges::kJoinGap + 2) tall[y * kW + 2] = 9;
    const std::vector<ChangedRect>& rects = changes.update(tall.data(), kW, 400, kW * 4);
    ASSERT_EQ(rects.size(), FrameChanges::kMaxRects);
    int covered = 0;
    for (const ChangedRect& r : rects) covered += r.height;
    EXPECT_EQ(rects.back().y + rects.back().height, 391);
    EXPECT_LE(covered, 400);
    EXPECT_EQ(std::vector<uint32_t>(changes.shown(), changes.shown() + kW * 400), tall);
}

TEST(FrameChanges, WholeFrameAfterASizeChangeOrALostScreen) {
    FrameChanges changes;
    std::vector<uint32_t> frame = baseFrame();
    (void)changes.update(frame.data(), kW, kH, kW * 4);
    changes.invalidate();
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), "0,0 10x40;");
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH / 2, kW * 4)), "0,0 10x20;");
    // Rows further apart than the width: the pitch is honoured.
    std::vector<uint32_t> wide(16 * kH, 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) wide[y * 16 + x] = frame[y * kW + x];
    EXPECT_EQ(text(changes.update(wide.data(), kW, kH, 16 * 4)), "0,0 10x40;");
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), "");
    EXPECT_EQ(text(changes.update(nullptr, kW, kH, kW * 4)), "");
}

// A caller that vouches for the part that changed has only that part looked at; parts told for
// frames passed over add up for the next update, and a frame told nothing is looked at whole.
TEST(FrameChanges, ExpectedPartsNarrowTheLookAndAddUp) {
    struct Case {
        const char* name;
        std::vector<ChangedRect> parts;  // told before the update ({-1..} tells "any part")
        std::vector<int> changed;        // pixels changed (index into the frame)
        const char* expected;
    };
    const Case cases[] = {
        {"the part that changed", {{2, 3, 4, 2}}, {3 * kW + 3}, "3,3 1x1;"},
        // The caller's word is taken: what changed outside it is left to a later whole look.
        {"a change outside the part", {{2, 3, 4, 2}}, {30 * kW + 1}, ""},
        {"two frames' parts", {{0, 1, 2, 1}, {7, 20, 2, 2}}, {1 * kW + 0, 21 * kW + 8}, "0,1 1x1;8,21 1x1;"},
        {"any part", {{-1, -1, -1, -1}}, {30 * kW + 1}, "1,30 1x1;"},
        {"told nothing", {}, {30 * kW + 1}, "1,30 1x1;"},
        {"a part, then any", {{2, 3, 4, 2}, {-1, -1, -1, -1}}, {30 * kW + 1}, "1,30 1x1;"},
        {"a part beside the frame", {{20, 50, 4, 4}}, {3 * kW + 3}, ""},
    };
    for (const Case& c : cases) {
        FrameChanges changes;
        std::vector<uint32_t> frame = baseFrame();
        (void)changes.update(frame.data(), kW, kH, kW * 4);
        for (int i : c.changed) frame[static_cast<size_t>(i)] ^= 1;
        for (const ChangedRect& part : c.parts) changes.expect(part.x < 0 ? nullptr : &part);
        EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), c.expected) << c.name;
        // Told nothing since, the next update looks at the whole frame again.
        (void)changes.update(frame.data(), kW, kH, kW * 4);
        EXPECT_EQ(std::vector<uint32_t>(changes.shown(), changes.shown() + kW * kH), frame) << c.name;
    }
}

// A presenter's image that holds the frame one to one is the kept copy: the changes are found
// against it and drawn into it (its own pitch, nothing beside the frame touched), and a move between
// it and the own copy sends the whole frame, since neither saw what the other was sent.
TEST(FrameChanges, AnImageKeptCopyIsComparedAndDrawnInPlace) {
    constexpr int kPitch = kW + 6;
    constexpr uint32_t kBeside = 0xDEADBEEFu;
    std::vector<uint32_t> image(static_cast<size_t>(kPitch) * kH, kBeside);
    auto frameIn = [&] {
        std::vector<uint32_t> seen;
        for (int y = 0; y < kH; ++y)
            seen.insert(seen.end(), image.begin() + y * kPitch, image.begin() + y * kPitch + kW);
        return seen;
    };
    auto besideUntouched = [&] {
        for (int y = 0; y < kH; ++y)
            for (int x = kW; x < kPitch; ++x)
                if (image[static_cast<size_t>(y) * kPitch + x] != kBeside) return false;
        return true;
    };
    FrameChanges changes;
    std::vector<uint32_t> frame = baseFrame();
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), "0,0 10x40;");
    // The own copy was kept so far: the image's first use is whole.
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4, image.data(), kPitch)), "0,0 10x40;");
    EXPECT_EQ(frameIn(), frame);
    frame[5 * kW + 3] ^= 1;
    frame[30 * kW + 8] ^= 1;
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4, image.data(), kPitch)), "3,5 1x1;8,30 1x1;");
    EXPECT_EQ(frameIn(), frame);
    EXPECT_TRUE(besideUntouched());
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4, image.data(), kPitch)), "");
    // Back to the own copy, which missed the changes sent through the image.
    frame[0] ^= 1;
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4)), "0,0 10x40;");
    EXPECT_EQ(std::vector<uint32_t>(changes.shown(), changes.shown() + kW * kH), frame);
    // An image made anew (the caller invalidates) is drawn whole.
    std::fill(image.begin(), image.end(), kBeside);
    changes.invalidate();
    EXPECT_EQ(text(changes.update(frame.data(), kW, kH, kW * 4, image.data(), kPitch)), "0,0 10x40;");
    EXPECT_EQ(frameIn(), frame);
    EXPECT_TRUE(besideUntouched());
}

}  // namespace
