// Skin borders: the background and the frame drawn around a window from skin data, in the classic
// form (texture or colour and four thin lines) and the alpha form (shaped corners, tiled edges,
// corner pieces and decals).
#pragma once

#include <cstdint>

#include "storefront/blit/Rect.h"
#include "storefront/graphics/CColour.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CFrameInterface;
class CJWindow;

// Frames and fonts of skins are named entries of the frame and font libraries; the names are kept
// and looked up when drawn.
class CSkinBorder : public CObject {
    OM_DECLARE_CLASS(CSkinBorder)
public:
    CSkinBorder() { InitPropertyDefaults(); }
    ~CSkinBorder() override { DestroyProperties(); }

    virtual void DrawBackground(CJWindow* window, CFrameInterface& target, const Rect& rect) = 0;
    virtual void DrawFrame(CJWindow* window, CFrameInterface& target, const Rect& rect, bool hasCloseButton) = 0;

    CFrameInterface* GetBackgroundTexture() const;
    const CColour& GetBackgroundColour() const { return m_BackgroundColor; }
    void SetBackgroundTextureName(const char* name) { m_BackgroundTexture = name; }
    void SetBackgroundColour(const CColour& colour) { m_BackgroundColor = colour; }

    static void Declare(CClassInfo* info);

protected:
    CRefString m_BackgroundTexture;
    CColour m_BackgroundColor;
};

class CClassicSkinBorder : public CSkinBorder {
    OM_DECLARE_CLASS(CClassicSkinBorder)
public:
    CClassicSkinBorder() { InitPropertyDefaults(); }
    ~CClassicSkinBorder() override { DestroyProperties(); }

    void DrawBackground(CJWindow* window, CFrameInterface& target, const Rect& rect) override;
    void DrawFrame(CJWindow* window, CFrameInterface& target, const Rect& rect, bool hasCloseButton) override;

    void SetTextureMargin(int32_t margin) { m_TextureMargin = margin; }
    void SetLineColours(const CColour& topOuter, const CColour& topInner, const CColour& bottomInner,
                        const CColour& bottomOuter)
    {
        m_TopOuter = topOuter;
        m_TopInner = topInner;
        m_BottomInner = bottomInner;
        m_BottomOuter = bottomOuter;
    }

    static void Declare(CClassInfo* info);

private:
    int32_t m_TextureMargin = 0;
    CColour m_TopOuter;
    CColour m_TopInner;
    CColour m_BottomInner;
    CColour m_BottomOuter;
};

class CAlphaSkinBorder : public CSkinBorder {
    OM_DECLARE_CLASS(CAlphaSkinBorder)
public:
    enum Piece {
        kTopLeft, kTopCenter, kTopRight, kCenterLeft, kCenterRight, kBottomLeft, kBottomCenter, kBottomRight,
        kPieceCount
    };
    enum Corner { kCornerTopLeft, kCornerTopRight, kCornerBottomLeft, kCornerBottomRight, kCornerCount };
    enum Decal { kDecalTop, kDecalBottom, kDecalLeft, kDecalRight, kDecalCount };

    CAlphaSkinBorder() { InitPropertyDefaults(); }
    ~CAlphaSkinBorder() override { DestroyProperties(); }

    void DrawBackground(CJWindow* window, CFrameInterface& target, const Rect& rect) override;
    void DrawFrame(CJWindow* window, CFrameInterface& target, const Rect& rect, bool hasCloseButton) override;

    void SetPieceName(Piece piece, const char* name) { m_Pieces[piece] = name; }
    void SetStencilName(Corner corner, const char* name) { m_Stencils[corner] = name; }
    void SetDecalName(Decal decal, const char* name) { m_Decals[decal] = name; }
    void SetSpecialTopRightName(const char* name) { m_SpecialTopRight = name; }
    void SetOverlapCorners(bool on) { m_OverlapCorners = on ? 1 : 0; }
    void SetTopOverlap(int32_t amount) { m_TopOverlap = amount; }
    void SetSideOffsets(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        m_SideOffsets[0] = left;
        m_SideOffsets[1] = top;
        m_SideOffsets[2] = right;
        m_SideOffsets[3] = bottom;
    }

    static void Declare(CClassInfo* info);

private:
    CRefString m_Stencils[kCornerCount];
    int32_t m_SideOffsets[4] = {};
    CRefString m_Pieces[kPieceCount];
    uint8_t m_OverlapCorners = 0;
    int32_t m_TopOverlap = 0;
    CRefString m_SpecialTopRight;
    CRefString m_Decals[kDecalCount];
};

// Draws the background (when asked; the window's OnBackgroundDrawn follows) and then the frame.
void DrawSkinBorder(CJWindow* window, CFrameInterface& target, const Rect& rect, CSkinBorder* border,
                    bool drawBackground, bool hasCloseButton);
