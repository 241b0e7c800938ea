// The alpha theme: windows and buttons drawn from skin data (textures, shaped corners, tiled edges,
// corner pieces and decals), with fonts and colours given in the skin file.
#pragma once

#include "storefront/graphics/CColour.h"
#include "storefront/toolkit/theme/CSkinTheme.h"

class CSkinBorder;

// Holds the skin settings that the alpha theme reads. Its fields are filled through the properties
// registered in Declare, whose defaults the constructor applies through InitPropertyDefaults.
class CAlphaSkinData : public CObject {
    OM_DECLARE_CLASS(CAlphaSkinData)
public:
    CAlphaSkinData() { InitPropertyDefaults(); }
    ~CAlphaSkinData() override { DestroyProperties(); }

    // Each getter resolves a font-library index through SkinFont and falls back when that gives no
    // font: general to the default window font, static text and heading to the general font.
    CFont* GetGeneralFont() const;
    CFont* GetStaticTextFont() const;
    CFont* GetHeadingFont() const;
    const CColour& GetShortcutColour() const { return m_ShortcutColor; }
    const CColour& GetBackgroundColour() const { return m_BackgroundColor; }
    const CColour& GetSelectColour() const { return m_SelectColor; }
    int32_t GetHeadingOffset() const { return m_HeadingOffset; }
    int32_t GetSpaceBetweenControls() const { return m_SpaceBetween; }
    int32_t GetMargin() const { return m_Margin; }
    CSkinBorder* GetWindowBorder() const { return m_WindowBorder; }
    CSkinBorder* GetListBoxBorder() const { return m_ListBoxBorder; }
    CSkinBorder* GetButtonBorder() const { return m_ButtonBorder; }
    CSkinBorder* GetPressedButtonBorder() const { return m_PressedButtonBorder; }
    CSkinBorder* GetHoverButtonBorder() const { return m_HoverButtonBorder; }
    int32_t GetSpaceAroundText() const { return m_SpaceAroundText; }
    // The flag is kept as a byte; any nonzero value counts as on.
    bool AppliesTextOffsetWhenPressed() const { return m_ApplyTextOffset != 0; }

    static void Declare(CClassInfo* info);

private:
    // Fonts are entries of the font library, held by index (-1 for none).
    int32_t m_GeneralFont = -1;
    // The colours have no in-class default; theirs come from Declare through InitPropertyDefaults.
    CColour m_ShortcutColor;
    CColour m_BackgroundColor;
    CColour m_SelectColor;
    int32_t m_StaticTextFont = -1;
    int32_t m_HeadingFont = -1;
    int32_t m_HeadingOffset = 0;
    int32_t m_SpaceBetween = 8;
    int32_t m_Margin = 8;
    // Any of these may stay null. The pressed and hover borders default to none, and the painters
    // fall back to the button border or skip drawing.
    CSkinBorder* m_WindowBorder = nullptr;
    CSkinBorder* m_ListBoxBorder = nullptr;
    CSkinBorder* m_ButtonBorder = nullptr;
    CSkinBorder* m_PressedButtonBorder = nullptr;
    CSkinBorder* m_HoverButtonBorder = nullptr;
    int32_t m_SpaceAroundText = 2;
    uint8_t m_ApplyTextOffset = 1;
};

// A theme whose whole look comes from m_Options. While that is null, SetupWindow changes nothing,
// GetTextureFor returns null and the painters draw no skin border.
class CJWindowAlphaTheme : public CSkinTheme {
    OM_DECLARE_CLASS(CJWindowAlphaTheme)
public:
    CJWindowAlphaTheme() { InitPropertyDefaults(); }
    ~CJWindowAlphaTheme() override { DestroyProperties(); }

    void SetupWindow(CJWindow* window, CJWindow* themeSource) override;
    CFrameInterface* GetTextureFor(CJWindow* window) override;
    CButtonPainter* CreateButtonPainter(CJButton* button) override;
    CStaticTextPainter* CreateStaticTextPainter(CJStaticText* text) override;
    CWindowPainter* CreateWindowPainter(CJFrameWindow* window) override;

    CAlphaSkinData* GetOptions() const { return m_Options; }

    static void Declare(CClassInfo* info);

private:
    // Filled through the Options property. It may still be null, so every use checks it.
    CAlphaSkinData* m_Options = nullptr;
};

// Draws a push button from the alpha skin's button borders and the button's images. It also takes
// a message that removes the border.
class CAlphaButtonPainter : public CButtonPainter {
public:
    CAlphaButtonPainter(CJButton* button, CJWindowAlphaTheme* theme);
    bool OnMessage(const CMessage& message) override;
    void Paint(CFrameInterface& target) override;
    void SizeToText() override;
    bool IsBorderRemoved() const { return m_borderRemoved; }

private:
    CJButton* m_button;
    CJWindowAlphaTheme* m_theme;
    // Set by the remove-border message and never cleared afterwards.
    bool m_borderRemoved = false;
};

// Keeps the theme pointer but adds no drawing of its own.
class CAlphaStaticTextPainter : public CStaticTextPainter {
public:
    CAlphaStaticTextPainter(CJStaticText* text, CJWindowAlphaTheme* theme);

private:
    CJWindowAlphaTheme* m_theme;
};

// Draws a framed window's skin border and its heading, and supplies the heading font.
class CAlphaWindowPainter : public CWindowPainter {
public:
    CAlphaWindowPainter(CJFrameWindow* window, CJWindowAlphaTheme* theme);
    void Paint(CFrameInterface& target) override;
    CFont* GetTitleFont() override;

private:
    CJFrameWindow* m_frame;
    CJWindowAlphaTheme* m_theme;
};

// The message type a close button's painter takes to drop its border for good.
int32_t GetRemoveButtonBorderTypeId();
