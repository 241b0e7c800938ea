// Picture windows probed by pixel: the picture shows through the theme's window texture, with the
// theme's border over its edges, in both theme classes.
#include "ToolkitFixture.h"

#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"
#include "storefront/toolkit/theme/CJWindowAlphaTheme.h"
#include "storefront/toolkit/theme/SkinBorders.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

struct Rgb {
    uint32_t r, g, b;
};

Rgb FromPixel565(uint32_t p) { return {((p >> 11) & 31) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

// Where the picture window stands on the screen, and its size.
constexpr int32_t kLeft = 10, kTop = 10, kSize = 8;

}  // namespace

class PictureWindowTest : public ToolkitTest {
public:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        SetDisplayBitDepth(16);
        CColour green(0, 255, 0, 255), blue(0, 0, 255, 255), red(255, 0, 0, 255);
        texture.Create(4, 4, 16);
        texture.Fill(green);
        picture.Create(kSize, kSize, 16);
        picture.Fill(blue);
        corner.Create(1, 1, 16);
        corner.Fill(red);
        // The classic theme tiles the toolkit's default window texture; the alpha theme the
        // background texture of its window border, under a one-pixel top-left frame piece.
        graphics.libraryFrames = {{"Window Texture", &texture}};
        ResetWindowLook();
        SetTextureSource(nullptr, &textures);
        graphics.skinFrames = {{0, &texture}, {1, &corner}};
        // As a skin file's loading does: the options and their borders take their default objects.
        alpha.ResetToDefaults();
        ASSERT_NE(alpha.GetOptions(), nullptr);
        auto* border = dynamic_cast<CAlphaSkinBorder*>(alpha.GetOptions()->GetWindowBorder());
        ASSERT_NE(border, nullptr);
        border->SetBackgroundTexture(0);
        border->SetPiece(CAlphaSkinBorder::kTopLeft, 1);
        MakeScreen();
    }
    void TearDown() override
    {
        SetTextureSource(nullptr, nullptr);
        ResetWindowLook();
        ToolkitTest::TearDown();
    }

    // A picture window as the picture form control builds it: no text, the picture's size.
    CJPictureWindow* AddPicture(bool alphaTheme, bool withPicture)
    {
        themeSource = std::make_unique<CJWindow>(nullptr, "source");
        if (alphaTheme)
            themeSource->SetTheme(&alpha);
        auto* window = new CJPictureWindow(themeSource.get(), nullptr, 0, 0);
        window->SetText("");
        window->SetRect(Rect{kLeft, kTop, kLeft + kSize, kTop + kSize});
        if (withPicture)
            window->SetPicture(&picture, 0, 0);
        screen->AddChild(window, 0, nullptr, kLeft, kTop, kPlaceNoGrow);
        window->SetRect(Rect{kLeft, kTop, kLeft + kSize, kTop + kSize});
        return window;
    }

    CFrame texture, picture, corner;
    CFrameLibrary textures;
    CJWindowAlphaTheme alpha;
    std::unique_ptr<CJWindow> themeSource;
};

TEST_F(PictureWindowTest, ThePictureShowsThroughTheWindowTextureUnderTheBorder)
{
    const uint32_t blue = CColour(0, 0, 255, 255).Value565();
    const uint32_t green = CColour(0, 255, 0, 255).Value565();
    const uint32_t red = CColour(255, 0, 0, 255).Value565();
    struct Case {
        const char* name;
        bool alphaTheme;
        bool withPicture;
        uint32_t middle;  // the pixel in the window's middle, clear of any border
        bool edgeOverPicture;  // the window's left edge shows the picture (blended with the border)
    };
    const Case cases[] = {
        {"classic theme, picture", false, true, blue, true},
        {"alpha theme, picture", true, true, blue, true},
        {"classic theme, no picture: the texture", false, false, green, false},
        {"alpha theme, no picture: the texture", true, false, green, false},
    };
    for (const Case& c : cases) {
        surface->FillBytes(0);
        CJPictureWindow* window = AddPicture(c.alphaTheme, c.withPicture);
        screen->DrawScreen();
        EXPECT_EQ(surface->GetPixel(kLeft + kSize / 2, kTop + kSize / 2), c.middle) << c.name;
        // The classic bevel lightens the left edge; the alpha border has no line there.
        const Rgb edge = FromPixel565(surface->GetPixel(kLeft, kTop + kSize / 2));
        EXPECT_EQ(edge.b > edge.g, c.edgeOverPicture) << c.name << ": " << edge.r << "," << edge.g << "," << edge.b;
        if (c.alphaTheme) {
            EXPECT_EQ(surface->GetPixel(kLeft, kTop), red) << c.name << ": the frame piece stands over the picture";
        }
        delete window;
        themeSource.reset();
    }
}

TEST_F(PictureWindowTest, LendingTheTransparentLookToThePainterLeavesTheWindowsOwnFlag)
{
    for (const bool transparent : {false, true}) {
        CJPictureWindow* window = AddPicture(false, true);
        window->SetTransparent(transparent);
        screen->DrawScreen();
        EXPECT_EQ(window->IsTransparent(), transparent);
        delete window;
        themeSource.reset();
    }
}
