// The library's look: its TrueType faces and font objects (DejaVu), and the window skins.
#include <filesystem>
#include <string>

#include "LibraryData.h"
#include "ObjectFiles.h"
#include "TextMeasure.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/graphics/Library/CFontLibrary.h"

namespace sfgen {

namespace {

struct Face {
    const char* file;    // the face's file name in "Resources"
    const char* dejavu;  // the DejaVu file it is made from
};

// "!default.ttf" is the face every font falls back to.
const Face kFaces[] = {
    {"!default.ttf", "DejaVuSans.ttf"},
    {"Kelvane Bold.ttf", "DejaVuSans-Bold.ttf"},
};

struct FontObject {
    const char* name;  // library entry ("<name>.font.txt")
    const char* face;
    int pointSize;
    const char* colour;
};

// The menus are designed at 1024 x 768; the main face is a plain, even sans serif. Glyphs keep the
// colour they are rendered in, so every text is dark ink on the menu's light panels and rows.
const FontObject kFonts[] = {
    {"Kelvane Main 1024", "!default.ttf", 14, "26,36,56,255"},
    {"Kelvane Small 1024", "!default.ttf", 12, "52,64,84,255"},
    {"Kelvane Title 1024", "Kelvane Bold.ttf", 22, "20,52,96,255"},
};

const char* const kFontText = R"(CFont
{
  Font Family={{face}}
  Blit Type=Transparent Mask
  Generated Color={{colour}}
  Point Size={{size}}
  Generate All Caps=0
}
)";

// "Plain" is the classic theme every menu session starts from. "Main_Regular_Font" dresses the
// buttons of the pages and of the catalogue's game rows: light, softly bevelled faces under dark
// text. "Main_Title_Font" and "Main_Small_Font" change the text face of the controls that name them.
// "Glass" is an alpha theme drawn from colours alone.
const char* const kPlain = "CJWindowClassicTheme\n{\n}\n";

const char* const kAlphaSkin = R"(CJWindowAlphaTheme
{
  Options=CAlphaSkinData
  {
    General Font={{general}}
    Shortcut Key Highlight Color={{shortcut}}
    Background Color={{background}}
    Select Color={{select}}
    Static Text Control={{static}}
    Window Heading Font={{heading}}
    Space Between Controls=6
    Margin={{margin}}
    Window Border=CAlphaSkinBorder
    {
      Background Color={{window}}
    }
    Button Border=CClassicSkinBorder
    {
      Background Color={{button}}
      Top Outer Color={{topOuter}}
      Top Inner Color=255,255,255,64
      Bottom Inner Color=0,0,0,48
      Bottom Outer Color=0,0,0,128
    }
    Hover Button Border=CClassicSkinBorder
    {
      Background Color={{hover}}
    }
    Space Around Text={{buttonSpace}}
  }
}
)";

struct AlphaSkin {
    const char* name;
    const char* general;
    const char* staticText;
    const char* heading;
    const char* shortcut;
    const char* background;
    const char* select;
    const char* window;
    const char* button;
    const char* hover;
    const char* margin;
};

const AlphaSkin kAlphaSkins[] = {
    {"Main_Regular_Font", "Kelvane Main 1024", "Kelvane Main 1024", "Kelvane Title 1024", "196,120,20", "236,242,248",
     "190,212,236", "236,242,248,0", "206,224,244,255", "232,242,252,255", "4"},
    {"Main_Title_Font", "Kelvane Title 1024", "Kelvane Title 1024", "Kelvane Title 1024", "196,120,20", "236,242,248",
     "190,212,236", "236,242,248,0", "206,224,244,255", "232,242,252,255", "4"},
    {"Main_Small_Font", "Kelvane Small 1024", "Kelvane Small 1024", "Kelvane Title 1024", "196,120,20", "236,242,248",
     "190,212,236", "236,242,248,0", "206,224,244,255", "232,242,252,255", "4"},
    {"Glass", "", "", "", "255,214,92", "22,34,52", "58,96,140", "22,34,52,220", "80,120,170,96", "120,170,230,128",
     "10"},
};

}  // namespace

void AuthorLooks(LibraryData& data)
{
    for (const Face& face : kFaces) {
        std::error_code ec;
        std::filesystem::copy_file(data.dejavu() + "/" + face.dejavu, data.path(std::string("Resources/") + face.file),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) data.fail(std::string("cannot copy ") + face.dejavu + ": " + ec.message());
    }
    // Font objects name their face by its place in the list of faces the library finds.
    ScanFontFiles();
    for (const FontObject& font : kFonts) {
        data.object(std::string("Resources/") + font.name + ".font.txt",
                    Fill(kFontText, {{"face", font.face}, {"colour", font.colour}, {"size", std::to_string(font.pointSize)}}));
    }
    // Skins hold their fonts as entries of the font library, which must know them first.
    GetFontLibrary().SetLocation("Fonts", "Resources", 0);
    data.object("Resources/Plain.JWindowSkin", kPlain);
    for (const AlphaSkin& skin : kAlphaSkins) {
        const bool glass = std::string(skin.name) == "Glass";
        // Button labels keep clear of the border at every menu scale; the general font labels them.
        const int buttonSpace = *skin.general ? LargestAtAnyScale(skin.general, ButtonSpacingFifths) : 2;
        data.object(std::string("Resources/") + skin.name + ".JWindowSkin",
                    Fill(kAlphaSkin, {{"general", skin.general},
                                      {"static", skin.staticText},
                                      {"heading", skin.heading},
                                      {"shortcut", skin.shortcut},
                                      {"background", skin.background},
                                      {"select", skin.select},
                                      {"window", skin.window},
                                      {"button", skin.button},
                                      {"hover", skin.hover},
                                      {"margin", skin.margin},
                                      {"buttonSpace", std::to_string(buttonSpace)},
                                      {"topOuter", glass ? "255,255,255,72" : "255,255,255,200"}}));
    }
}

}  // namespace sfgen
