// The menu surface copied into game buffers of every layout: converted pixels at the menu's offset,
// the rest of the menu rows cleared, padded rows kept straight, and the rectangles reported.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storefront/blit/Rgb555Registry.h"
#include "storefront/blit/Rows565.h"
#include "storefront/frontend/GameBufferFrame.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"

namespace {

constexpr int32_t kSurfaceW = 4, kSurfaceH = 2;
constexpr int32_t kMenuW = 7, kMenuH = 4, kOffsetX = 2, kOffsetY = 1;
constexpr uint8_t kGuard = 0xAB;

// Red, green, blue, white; then grey, yellow, cyan and a dark mixed colour.
const uint16_t kSurfacePixels[kSurfaceH][kSurfaceW] = {{0xF800, 0x07E0, 0x001F, 0xFFFF},
                                                      {0x8410, 0xFFE0, 0x07FF, 0x2945}};

const uint8_t kPaletteIndexes[kSurfaceH][kSurfaceW] = {{1, 2, 3, 4}, {4, 4, 2, 0}};

void FillSurface(CDirtyRectFrame& surface) {
    surface.SetBufferCount(1);
    surface.Create(kSurfaceW, kSurfaceH, 16);
    for (int32_t y = 0; y < kSurfaceH; ++y)
        std::memcpy(surface.GetPixels() + static_cast<size_t>(y) * surface.GetPitch() * 2, kSurfacePixels[y],
                    sizeof kSurfacePixels[y]);
    surface.MarkAllDirty();
}

// The bytes one surface pixel becomes in a buffer mode, from the blit layer's reference routines.
std::vector<uint8_t> Converted(uint16_t mode, uint16_t pixel) {
    uint8_t source[2];
    std::memcpy(source, &pixel, 2);
    switch (mode) {
    case 0:
        for (int32_t y = 0; y < kSurfaceH; ++y)
            for (int32_t x = 0; x < kSurfaceW; ++x)
                if (kSurfacePixels[y][x] == pixel) return {kPaletteIndexes[y][x]};
        return {};
    case 1: {
        const uint16_t p = static_cast<uint16_t>(Rgb565To555Pixel(pixel));
        return {static_cast<uint8_t>(p & 0xFF), static_cast<uint8_t>(p >> 8)};
    }
    case 2: return {source[0], source[1]};
    case 3: {
        std::vector<uint8_t> out(3);
        Rows565::Expand565To24Plain(out.data(), source, 1);
        return out;
    }
    default: {
        std::vector<uint8_t> out(4);
        Rows565::Expand565To32Plain(out.data(), source, 1);
        return out;
    }
    }
}

// Index 0 black, 1 red, 2 green, 3 blue, every later one white: the nearest entry of each surface
// pixel (lowest index on ties).
void SetTestPalette() {
    uint8_t colours[768];
    std::memset(colours, 255, sizeof colours);
    const uint8_t primaries[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::memcpy(colours, primaries, sizeof primaries);
    BuildGamePaletteMap(colours);
}

struct ModeCase {
    const char* name;
    uint16_t mode;
    int32_t bytesPerPixel;
    int32_t pitch;
};

const ModeCase kModes[] = {
    {"8-bit palette", 0, 1, kMenuW + 3},
    {"16-bit 5-5-5", 1, 2, kMenuW * 2 + 2},
    {"16-bit 5-6-5", 2, 2, kMenuW * 2},
    {"24-bit packed rows", 3, 3, kMenuW * 3},
    {"24-bit rows padded to no whole pixel", 3, 3, kMenuW * 3 + 1},
    {"32-bit", 4, 4, kMenuW * 4 + 4},
};

// The menu's rows hold the surface at the offset and 0 elsewhere; bytes past the menu's rows stay.
void CheckFullFrame(const ModeCase& c, const std::vector<uint8_t>& buffer) {
    const size_t menuBytes = static_cast<size_t>(kMenuH) * c.pitch;
    for (int32_t y = 0; y < kMenuH; ++y) {
        for (int32_t x = 0; x < kMenuW; ++x) {
            const bool inside = x >= kOffsetX && x < kOffsetX + kSurfaceW && y >= kOffsetY && y < kOffsetY + kSurfaceH;
            const std::vector<uint8_t> expected =
                inside ? Converted(c.mode, kSurfacePixels[y - kOffsetY][x - kOffsetX])
                       : std::vector<uint8_t>(static_cast<size_t>(c.bytesPerPixel), 0);
            const uint8_t* at = buffer.data() + static_cast<size_t>(y) * c.pitch + static_cast<size_t>(x) * c.bytesPerPixel;
            EXPECT_EQ(std::vector<uint8_t>(at, at + c.bytesPerPixel), expected) << "pixel " << x << ", " << y;
        }
        for (int32_t b = kMenuW * c.bytesPerPixel; b < c.pitch; ++b)
            EXPECT_EQ(buffer[static_cast<size_t>(y) * c.pitch + b], 0) << "row padding " << y << ", byte " << b;
    }
    for (size_t i = menuBytes; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << "byte " << i << " past the menu";
}

TEST(GameBufferCopy, FullFrameInEveryBufferMode) {
    SetTestPalette();
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        CDirtyRectFrame surface;
        FillSurface(surface);
        std::vector<uint8_t> buffer(static_cast<size_t>(kMenuH + 1) * c.pitch, kGuard);
        GameBufferTarget target{buffer.data(), c.pitch, c.mode, kMenuW, kMenuH, kOffsetX, kOffsetY};
        std::vector<RECT> updates;
        PrepareFullMenuFrame(surface, target);
        CopyMenuSurface(surface, target, true, updates);
        CheckFullFrame(c, buffer);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].left, 0);
        EXPECT_EQ(updates[0].top, 0);
        EXPECT_EQ(updates[0].right, kMenuW);
        EXPECT_EQ(updates[0].bottom, kMenuH);
    }
}

// After a full frame only what was drawn since is copied and reported, moved by the menu's offset.
TEST(GameBufferCopy, MinimalFrameCopiesAndReportsOnlyChangedRuns) {
    CDirtyRectFrame surface;
    FillSurface(surface);
    const int32_t pitch = kMenuW * 4;
    std::vector<uint8_t> buffer(static_cast<size_t>(kMenuH) * pitch, kGuard);
    GameBufferTarget target{buffer.data(), pitch, 4, kMenuW, kMenuH, kOffsetX, kOffsetY};
    std::vector<RECT> updates;
    PrepareFullMenuFrame(surface, target);
    CopyMenuSurface(surface, target, true, updates);
    // The full frame's copy was marked once more when the surface restored its background; a
    // frame with nothing drawn settles the marks.
    CopyMenuSurface(surface, target, false, updates);

    std::memset(buffer.data(), kGuard, buffer.size());
    CColour red(255, 0, 0, 255);
    surface.SetPixel(1, 1, red);
    CopyMenuSurface(surface, target, false, updates);
    ASSERT_FALSE(updates.empty());
    bool covered = false;
    for (const RECT& r : updates) {
        EXPECT_GE(r.left, kOffsetX);
        EXPECT_GE(r.top, kOffsetY);
        EXPECT_LE(r.right, kOffsetX + kSurfaceW);
        EXPECT_LE(r.bottom, kOffsetY + kSurfaceH);
        covered |= r.left <= kOffsetX + 1 && r.right > kOffsetX + 1 && r.top <= kOffsetY + 1 && r.bottom > kOffsetY + 1;
    }
    EXPECT_TRUE(covered);
    const uint8_t* at = buffer.data() + static_cast<size_t>(kOffsetY + 1) * pitch + (kOffsetX + 1) * 4;
    EXPECT_EQ(std::vector<uint8_t>(at, at + 4), Converted(4, 0xF800));
    // Outside the menu area nothing is written by a minimal frame.
    EXPECT_EQ(buffer[0], kGuard);
    EXPECT_EQ(buffer[static_cast<size_t>(kMenuH) * pitch - 1], kGuard);
}

TEST(GameBufferCopy, UnknownModeAndUnusablePitchCopyNothing) {
    const struct {
        const char* name;
        uint16_t mode;
        int32_t pitch;
        size_t reachable;  // bytes the copy may write
    } cases[] = {
        {"mode 5", 5, kMenuW * 4, 0},
        {"negative pitch", 4, -kMenuW * 4, 0},
        // A pitch short of the width: only the pixels a row holds are written, never past the buffer.
        {"pitch of three 32-bit pixels", 4, 12, static_cast<size_t>(kMenuH) * 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDirtyRectFrame surface;
        FillSurface(surface);
        std::vector<uint8_t> buffer(static_cast<size_t>(kMenuH) * kMenuW * 4, kGuard);
        GameBufferTarget target{buffer.data(), c.pitch, c.mode, kMenuW, kMenuH, kOffsetX, kOffsetY};
        std::vector<RECT> updates;
        CopyMenuSurface(surface, target, false, updates);
        for (size_t i = c.reachable; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << "byte " << i;
    }
}

}  // namespace
