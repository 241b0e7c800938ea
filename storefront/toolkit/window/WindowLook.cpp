// Process-wide state of the window toolkit and its one-time look set-up.
#include "storefront/toolkit/window/WindowLook.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/blit/CPalette.h"
#include "storefront/toolkit/ToolkitGraphics.h"

namespace {

CFont* g_defaultFont = nullptr;
bool g_focusVisible = false;
bool g_treeChanged = false;
int32_t g_lastControlSpacing = -1;
// Frames go under children from the start.
bool g_frameUnder = true;
CFrameLibrary* g_iconLibrary = nullptr;
CFrameLibrary* g_textureLibrary = nullptr;

// Filled by SetupWindowLook and emptied by ResetWindowLook; textures stay null without a texture
// library.
struct Look {
    bool ready = false;
    CFrameInterface* activeTexture = nullptr;
    CFrameInterface* inactiveTexture = nullptr;
    CFrameInterface* activeTitle = nullptr;
    CFrameInterface* inactiveTitle = nullptr;
    // Index i builds toward the grey kTableGrey[i], and GetShadeTable picks among them by shade.
    CPalette tables[4];
    bool haveTables = false;
};

Look& TheLook()
{
    // A function-local static, built on first use.
    static Look look;
    return look;
}

// The grey level each shade's 8-bit table moves pixels towards.
constexpr int32_t kTableGrey[4] = {40, 80, 200, 245};

// While the window textures load, their library runs the depth conversion alone: textures are
// tiled, which run-length coded frames cannot be. The library's own chain comes back afterwards.
class TextureLoadFilters {
public:
    // The library's existing chain, if any, is copied out before the depth filter replaces it. If
    // the filter cannot be added, the library keeps its own chain, and the destructor still
    // restores or resets it.
    explicit TextureLoadFilters(CFrameLibrary& library) : m_library(library), m_hadOwn(library.HasLoadFilters())
    {
        if (m_hadOwn)
            library.GetLoadFilters().CopyTo(m_saved);
        LoadFilterChain chain;
        // Dither only where the display keeps enough colours to dither into.
        if (chain.Add(GetDisplayBitDepth() == 8 ? kFilterDepth : kFilterDepthDither))
            library.SetLoadFilters(chain);
    }
    // A library that had no chain of its own is reset rather than given an empty chain.
    ~TextureLoadFilters()
    {
        if (m_hadOwn)
            m_library.SetLoadFilters(m_saved);
        else
            m_library.ResetLoadFilters();
    }
    // A copy would restore the library's chain twice.
    TextureLoadFilters(const TextureLoadFilters&) = delete;
    TextureLoadFilters& operator=(const TextureLoadFilters&) = delete;

private:
    CFrameLibrary& m_library;
    bool m_hadOwn;
    LoadFilterChain m_saved;
};

}  // namespace

CFont* GetDefaultWindowFont() { return g_defaultFont; }
void SetDefaultWindowFont(CFont* font) { g_defaultFont = font; }
bool IsFocusVisible() { return g_focusVisible; }
void SetFocusVisible(bool on) { g_focusVisible = on; }
bool IsTreeChanged() { return g_treeChanged; }
void SetTreeChanged(bool on) { g_treeChanged = on; }
int32_t GetLastControlSpacing() { return g_lastControlSpacing; }
void SetLastControlSpacing(int32_t pixels) { g_lastControlSpacing = pixels; }
bool IsFrameUnder() { return g_frameUnder; }
void SetFrameUnder(bool on) { g_frameUnder = on; }

void SetTextureSource(CFrameLibrary* iconLibrary, CFrameLibrary* textureLibrary)
{
    g_iconLibrary = iconLibrary;
    g_textureLibrary = textureLibrary;
}

CFrameLibrary* GetIconLibrary() { return g_iconLibrary; }

void SetupWindowLook()
{
    Look& look = TheLook();
    if (look.ready)
        return;
    // Marked ready before loading, so a texture that fails to load is not tried again until
    // ResetWindowLook.
    look.ready = true;
    if (g_textureLibrary) {
        // Kept in scope across all four loads; the library's filters come back at the closing
        // brace.
        TextureLoadFilters filters(*g_textureLibrary);
        ToolkitGraphics& graphics = GetToolkitGraphics();
        look.activeTexture = graphics.LibraryFrame(g_textureLibrary, "Window Texture");
        look.activeTitle = graphics.LibraryFrame(g_textureLibrary, "Window Title Tile");
        look.inactiveTexture = graphics.LibraryFrame(g_textureLibrary, "Inactive Window Texture");
        // A missing inactive texture falls back to the active one, which may itself be null.
        if (!look.inactiveTexture)
            look.inactiveTexture = look.activeTexture;
        look.inactiveTitle = graphics.LibraryFrame(g_textureLibrary, "Inactive Window Title Tile");
        if (!look.inactiveTitle)
            look.inactiveTitle = look.activeTitle;
    }
    // The remap tables are built only for 8-bit displays; at other depths GetShadeTable answers
    // null.
    if (GetDisplayBitDepth() == 8) {
        for (int i = 0; i < 4; ++i) {
            look.tables[i].Create(CPalette::kRemap);
            look.tables[i].BuildBrightnessRemap(GetGlobalPalette(), kTableGrey[i], kTableGrey[i], kTableGrey[i], 1,
                                                255, 1, 255, nullptr);
        }
        look.haveTables = true;
    }
}

void ResetWindowLook()
{
    Look& look = TheLook();
    look.ready = false;
    // The pointers are forgotten and the libraries set by SetTextureSource stay, so the next
    // SetupWindowLook loads from them again.
    look.activeTexture = look.inactiveTexture = look.activeTitle = look.inactiveTitle = nullptr;
    for (CPalette& table : look.tables)
        table.Free();
    look.haveTables = false;
}

CFrameInterface* GetDefaultWindowTexture(bool active)
{
    return active ? TheLook().activeTexture : TheLook().inactiveTexture;
}

CFrameInterface* GetDefaultTitleTile(bool active) { return active ? TheLook().activeTitle : TheLook().inactiveTitle; }

const CColour& GetShadeColour(Shade shade)
{
    static const CColour colours[5] = {CColour(255, 255, 255, 24), CColour(255, 255, 255, 48), CColour(0, 0, 0, 128),
                                       CColour(0, 0, 0, 160), CColour(0, 0, 0, 255)};
    // The shade's enum value is the index, so the order of the colours must match the enum.
    return colours[shade];
}

const uint8_t* GetShadeTable(Shade shade)
{
    Look& look = TheLook();
    if (!look.haveTables)
        return nullptr;
    // The table towards grey 40 serves both dark shades.
    switch (shade) {
    // Light shades map to the light greys: 200 for white 24 and 245 for white 48, while black 128
    // uses 80.
    case kShadeWhite24: return look.tables[2].table;
    case kShadeWhite48: return look.tables[3].table;
    case kShadeBlack128: return look.tables[1].table;
    case kShadeBlack160:
    case kShadeOpaqueBlack: return look.tables[0].table;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}
