// The toolkit's built-in text path over a real font: sizes come from the font and labels draw.
#include "ToolkitFixture.h"

#include <filesystem>

#include "storefront/graphics/Font/CFont.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJStaticText.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {
// When this font file is absent, SetUp skips the test rather than failing it.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

class RealFontTest : public ToolkitTest {
public:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        if (!std::filesystem::exists(kDejaVu))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        std::filesystem::create_directories("Resources");
        // The real font is copied into Resources as !default.ttf, which becomes the toolkit's
        // default window font once SetUp finishes.
        std::filesystem::copy_file(kDejaVu, "Resources/!default.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        SetDisplayBitDepth(16);
        // With no graphics object set, text goes through the toolkit's own font path.
        SetToolkitGraphics(nullptr);
        m_font = std::make_unique<CFont>();
        SetDefaultWindowFont(m_font.get());
        SetLastControlSpacing(-1);
    }
    void TearDown() override
    {
        // The screen goes first, because it was built over m_font; the font is unset and freed
        // after it.
        screen.reset();
        SetDefaultWindowFont(nullptr);
        m_font.reset();
        ToolkitTest::TearDown();
    }
    std::unique_ptr<CFont> m_font;
};

TEST_F(RealFontTest, LabelsTakeTheirSizeFromTheFont)
{
    CJStaticText label(nullptr, "Hello");
    const int32_t s = label.GetControlSpacing();
    // Integer division comes before the doubling, so a 15-pixel-high font gives 15 / 5 * 2 = 6.
    EXPECT_EQ(s, static_cast<int32_t>(m_font->GetHeight()) / 5 * 2);
    EXPECT_EQ(label.GetWidth(), static_cast<int32_t>(m_font->GetStringWidth("Hello")) + 2 * s);
    // The 2 on top of the spacing on both sides is the label's own border allowance.
    EXPECT_EQ(label.GetHeight(), m_font->GetLineHeight() + 2 * s + 2);
}

TEST_F(RealFontTest, AButtonDrawsItsLabelWithTheFont)
{
    surface = std::make_unique<CFrame>();
    surface->Create(200, 60, 16);
    screen = std::make_unique<CScreenWindow>(surface.get(), m_font.get());
    auto* button = new CJButton(screen.get(), "Play", nullptr);
    button->MoveTo(10, 10);
    screen->AddChild(button, 0, nullptr, 0, 0, kPlaceNoGrow);
    EXPECT_GT(button->GetWidth(), static_cast<int32_t>(m_font->GetStringWidth("Play")));
    screen->DrawScreen();
    int32_t lit = 0;
    const Rect r = button->GetScreenRect();
    // A 3-pixel inset keeps the button's border out of the count, so lit pixels can only come from
    // the label's glyphs.
    for (int32_t y = r.y1 + 3; y < r.y2 - 3; ++y)
        for (int32_t x = r.x1 + 3; x < r.x2 - 3; ++x)
            lit += surface->GetPixel(x, y) != 0 ? 1 : 0;
    EXPECT_GT(lit, 10) << "the label's glyphs reached the surface";
}
