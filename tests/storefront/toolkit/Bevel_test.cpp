// Bevel rings, their shades and edge masks, probed pixel by pixel on tiny 16- and 8-bit frames.
#include "ToolkitFixture.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// 128,128,128 in 5-6-5 is red 16<<11 (0x8000) + green 32<<5 (0x400) + blue 16 (0x10) = 0x8410.
constexpr uint32_t kGrey = 0x8410;  // 5-6-5 mid grey

// The pixel a grey pixel becomes under the shade, applied `times` times.
uint32_t Shaded(Shade shade, int times)
{
    // Builds the expected pixel by the same 16-bit fill path the bevel uses, starting from grey
    // and filling the shade colour `times` times. The test therefore checks where shades land, not
    // their arithmetic.
    CFrame one;
    one.Create(1, 1, 16);
    CColour grey(128, 128, 128, 255);
    one.Fill(grey);
    for (int i = 0; i < times; ++i) {
        CColour c = GetShadeColour(shade);
        one.FillRect(Rect{0, 0, 1, 1}, c);
    }
    return one.GetPixel(0, 0);
}

}  // namespace

class BevelTest : public ToolkitTest {};

TEST_F(BevelTest, RingsAndShadesByStyle)
{
    // In rows, '.' is untouched grey, 'A' and 'B' are the first and second shade applied once, and
    // '2' is the first shade applied twice, where a ring's top and left edges overlap at its
    // corner. In these cases a font height of 4 draws no ring, 5 draws one and 10 draws two.
    struct Case {
        const char* name;
        int32_t fontHeight;
        int32_t style;
        uint32_t edges;
        int32_t strong;
        Shade a;
        Shade b;
        const char* rows[6];
    };
    const Case cases[] = {
        {"raised, two rings", 10, 1, 15, 0, kShadeWhite24, kShadeBlack128,
         {"2AAAAA", "A2AAAB", "AA..BB", "AA..BB", "AABBBB", "ABBBBB"}},
        {"sunken strong, two rings", 10, 0, 15, 1, kShadeBlack160, kShadeWhite48,
         {"2AAAAA", "A2AAAB", "AA..BB", "AA..BB", "AABBBB", "ABBBBB"}},
        {"style 3, one opaque ring, top and bottom", 10, 3, 2 | 8, 0, kShadeOpaqueBlack, kShadeOpaqueBlack,
         {"AAAAAA", "......", "......", "......", "......", ".BBBBB"}},
        {"style 4 draws only the right edge", 10, 4, 15, 0, kShadeOpaqueBlack, kShadeOpaqueBlack,
         {"......", ".....B", ".....B", ".....B", ".....B", "......"}},
        {"style 5 draws nothing", 10, 5, 15, 0, kShadeOpaqueBlack, kShadeOpaqueBlack,
         {"......", "......", "......", "......", "......", "......"}},
        {"a small font draws no ring", 4, 1, 15, 0, kShadeWhite24, kShadeBlack128,
         {"......", "......", "......", "......", "......", "......"}},
        {"strong 2 is not strong", 5, 2, 1, 2, kShadeBlack128, kShadeBlack128,
         {"A.....", "A.....", "A.....", "A.....", "A.....", "A....."}},
    };
    // A 16-bit display makes shades blended colours rather than palette remaps.
    SetDisplayBitDepth(16);
    MakeScreen();
    for (const Case& c : cases) {
        TestFont bevelFont;
        bevelFont.height = c.fontHeight;
        CFrame frame;
        frame.Create(6, 6, 16);
        CColour grey(128, 128, 128, 255);
        frame.Fill(grey);
        CJWindow w(nullptr, "w");
        w.DrawBevel(AsFont(bevelFont), frame, Rect{0, 0, 6, 6}, c.style, c.edges, c.strong);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const char k = c.rows[y][x];
                const uint32_t want = k == '.' ? kGrey : k == '2' ? Shaded(c.a, 2) : k == 'A' ? Shaded(c.a, 1)
                                                                                             : Shaded(c.b, 1);
                EXPECT_EQ(frame.GetPixel(x, y), want) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(BevelTest, AnEmptyRectangleDrawsNothing)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    CFrame frame;
    frame.Create(4, 4, 16);
    CColour grey(128, 128, 128, 255);
    frame.Fill(grey);
    CJWindow w(nullptr, "w");
    // Rect{3, 3, 3, 6} has equal left and right edges and so no width, and no ring is drawn for
    // it.
    w.DrawBevel(AsFont(font), frame, Rect{3, 3, 3, 6}, 1, 15, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.GetPixel(x, y), kGrey) << x << "," << y;
}

TEST_F(BevelTest, ChildrenDrawClippedInTheirOwnCoordinatesFrontLast)
{
    SetDisplayBitDepth(16);
    MakeScreen(10, 10);
    // Each recorder fills its whole area through a bevel-free path: the test font draws text as blocks.
    struct Filler : RecordingWindow {
        Filler(CJWindow* source, const char* name, uint8_t shade) : RecordingWindow(source, name, nullptr), m_shade(shade) {}
        void Draw(CFrameInterface& target) override
        {
            CColour c(m_shade, m_shade, m_shade, 255);
            target.FillRect(Rect{-100, -100, 100, 100}, c);
            // Calling the base Draw after the fill lets the window's children paint over it.
            CJWindow::Draw(target);
        }
        uint8_t m_shade;
    };
    auto* back = new Filler(screen.get(), "back", 40);
    back->SetRect(Rect{0, 0, 6, 6});
    screen->AddChild(back, 0, nullptr, 0, 0, 1);
    auto* front = new Filler(screen.get(), "front", 200);
    front->SetRect(Rect{4, 4, 8, 8});
    screen->AddChildInFront(front, 0, nullptr, 0, 0, 1);
    // The inner window is placed at (2, 2) in front's coordinates, which is screen (6, 6). It
    // reaches screen 12, but is clipped at front's right and bottom edge of 8, so (8, 8) keeps 0.
    auto* inner = new Filler(screen.get(), "inner", 120);
    inner->SetRect(Rect{2, 2, 10, 10});
    front->AddChild(inner, 0, nullptr, 0, 0, 1);
    screen->DrawScreen();
    CColour c40(40, 40, 40, 255), c200(200, 200, 200, 255), c120(120, 120, 120, 255);
    EXPECT_EQ(surface->GetPixel(0, 0), c40.Value565());
    EXPECT_EQ(surface->GetPixel(4, 4), c200.Value565()) << "front drawn last";
    EXPECT_EQ(surface->GetPixel(5, 5), c200.Value565());
    EXPECT_EQ(surface->GetPixel(6, 6), c120.Value565()) << "inner at front's origin + (2, 2)";
    EXPECT_EQ(surface->GetPixel(7, 7), c120.Value565());
    EXPECT_EQ(surface->GetPixel(8, 8), 0u) << "clipped to the front window";
    EXPECT_EQ(surface->GetPixel(9, 0), 0u);
}

// On an 8-bit display the shades are remaps of the global palette: over a grey ramp (entry i is
// grey i) mid grey 128 darkens to 80 under the black-128 shade and brightens to 200 under white 24.
TEST_F(BevelTest, OnEightBitDisplaysBevelsAndTitleSeparatorsRemapTheirPixels)
{
    // Saves the depth and palette so the test can install a grey ramp and restore both at the end.
    const uint32_t savedDepth = GetDisplayBitDepth();
    CPalette savedPalette;
    savedPalette = GetGlobalPalette();
    CPalette& global = GetGlobalPalette();
    global.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        global.SetEntry(i, i, i, i);
    SetDisplayBitDepth(8);
    ResetWindowLook();
    // Height 15 gives three rings. The outer right ring at x 39 is shaded to 80; at (38, 27) the
    // dark separator darkens an already shaded ring pixel, 80, again to 50.
    font.height = 15;  // 3 rings; title band 3..27, separators on rows 27 and 28
    CJFrameWindow window(nullptr, "Title");
    window.SetRect(Rect{0, 0, 40, 40});
    CFrame target;
    target.Create(40, 40, 8);
    target.FillBytes(128);
    window.DrawFrame(target);
    struct Case {
        const char* name;
        int32_t x, y;
        uint32_t index;
    };
    const Case cases[] = {
        {"outer left ring, lit", 0, 35, 200},
        {"inner left ring, lit", 2, 35, 200},
        {"inside the rings", 3, 35, 128},
        {"outer right ring, shaded", 39, 35, 80},
        {"outer bottom ring, shaded", 20, 39, 80},
        {"inside, above the separators", 10, 26, 128},
        {"dark separator", 10, 27, 80},
        {"light separator", 10, 28, 200},
        {"under the separators", 10, 29, 128},
        {"dark separator over the right ring", 38, 27, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target.GetPixel(c.x, c.y), c.index) << c.name;
    ResetWindowLook();
    SetDisplayBitDepth(savedDepth);
    // A saved palette without a table cannot be copied back, so the global one is freed and marked
    // kNone instead.
    if (savedPalette.table) {
        global = savedPalette;
    } else {
        global.Free();
        global.kind = CPalette::kNone;
    }
}

TEST_F(BevelTest, OnOtherDisplaysTitleSeparatorsBlendTheShadeColours)
{
    // The geometry is the same as the 8-bit case, but here rows 27 and 28 take one blend of black
    // 128 and white 24 over grey.
    SetDisplayBitDepth(16);
    font.height = 15;
    CJFrameWindow window(nullptr, "Title");
    window.SetRect(Rect{0, 0, 40, 40});
    CFrame target;
    target.Create(40, 40, 16);
    CColour grey(128, 128, 128, 255);
    target.Fill(grey);
    window.DrawFrame(target);
    struct Case {
        const char* name;
        int32_t x, y;
        uint32_t pixel;
    };
    const Case cases[] = {
        {"inside, above the separators", 10, 26, kGrey},
        {"dark separator", 10, 27, Shaded(kShadeBlack128, 1)},
        {"light separator", 10, 28, Shaded(kShadeWhite24, 1)},
        {"under the separators", 10, 29, kGrey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target.GetPixel(c.x, c.y), c.pixel) << c.name;
}
