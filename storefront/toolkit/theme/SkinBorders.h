// Skin borders: the background and the frame drawn around a window from skin data, in the classic
// form (texture or colour and four thin lines) and the alpha form (shaped corners, tiled edges,
// corner pieces and decals).
#pragma once

#include <cstdint>

#include "storefront/blit/Rect.h"
#include "storefront/graphics/CColour.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

// Describes how a window's background and frame are drawn from skin data. CSkinBorder holds what
// both kinds share, a background texture index and a colour, and leaves DrawBackground and
// DrawFrame to its subclasses. CClassicSkinBorder adds a texture margin and four line colours.
// CAlphaSkinBorder holds library indexes for eight edge and corner pieces, four corner stencils,
// four decals and a special top-right piece, plus corner overlap, top overlap and side offsets.
// DrawSkinBorder is the entry point that calls the draw methods of whichever border it is given.
class CFrameInterface;
class CJWindow;

// The pictures of a border are entries of the frame library, held by index (-1 for none).
class CSkinBorder : public CObject {
    OM_DECLARE_CLASS(CSkinBorder)
public:
    // Each class in this chain calls InitPropertyDefaults in its own constructor and
    // DestroyProperties in its destructor, so the properties declared at each level are set up and
    // torn down there.
    CSkinBorder() { InitPropertyDefaults(); }
    ~CSkinBorder() override { DestroyProperties(); }

    // Pure virtual, so every concrete border must supply both drawing steps.
    virtual void DrawBackground(CJWindow* window, CFrameInterface& target, const Rect& rect) = 0;
    virtual void DrawFrame(CJWindow* window, CFrameInterface& target, const Rect& rect, bool hasCloseButton) = 0;

    CFrameInterface* GetBackgroundTexture() const;
    const CColour& GetBackgroundColour() const { return m_BackgroundColor; }
    // Stores the index as given, with no check against the library.
    void SetBackgroundTexture(int32_t index) { m_BackgroundTexture = index; }
    void SetBackgroundColour(const CColour& colour) { m_BackgroundColor = colour; }

    static void Declare(CClassInfo* info);

protected:
    // Starts at -1, so a border whose texture is never set has none.
    int32_t m_BackgroundTexture = -1;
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
    // The four colours are set in one call, so the top pair and the bottom pair always change
    // together.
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
    // Zero until SetTextureMargin is called.
    int32_t m_TextureMargin = 0;
    CColour m_TopOuter;
    CColour m_TopInner;
    CColour m_BottomInner;
    CColour m_BottomOuter;
};

class CAlphaSkinBorder : public CSkinBorder {
    OM_DECLARE_CLASS(CAlphaSkinBorder)
public:
    // kPieceCount is the number of pieces and sizes m_Pieces. SetPiece indexes that array
    // directly, so a piece must be below kPieceCount.
    enum Piece {
        kTopLeft, kTopCenter, kTopRight, kCenterLeft, kCenterRight, kBottomLeft, kBottomCenter, kBottomRight,
        kPieceCount
    };
    // kCornerCount and kDecalCount size m_Stencils and m_Decals in the same way. SetStencil and
    // SetDecal index them without a check.
    enum Corner { kCornerTopLeft, kCornerTopRight, kCornerBottomLeft, kCornerBottomRight, kCornerCount };
    enum Decal { kDecalTop, kDecalBottom, kDecalLeft, kDecalRight, kDecalCount };

    CAlphaSkinBorder() { InitPropertyDefaults(); }
    ~CAlphaSkinBorder() override { DestroyProperties(); }

    void DrawBackground(CJWindow* window, CFrameInterface& target, const Rect& rect) override;
    void DrawFrame(CJWindow* window, CFrameInterface& target, const Rect& rect, bool hasCloseButton) override;

    void SetPiece(Piece piece, int32_t index) { m_Pieces[piece] = index; }
    void SetStencil(Corner corner, int32_t index) { m_Stencils[corner] = index; }
    void SetDecal(Decal decal, int32_t index) { m_Decals[decal] = index; }
    void SetSpecialTopRight(int32_t index) { m_SpecialTopRight = index; }
    // Stored as a byte, 1 or 0.
    void SetOverlapCorners(bool on) { m_OverlapCorners = on ? 1 : 0; }
    void SetTopOverlap(int32_t amount) { m_TopOverlap = amount; }
    // Written in the order left, top, right, bottom into slots 0 to 3 of m_SideOffsets.
    void SetSideOffsets(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        m_SideOffsets[0] = left;
        m_SideOffsets[1] = top;
        m_SideOffsets[2] = right;
        m_SideOffsets[3] = bottom;
    }

    static void Declare(CClassInfo* info);

private:
    // Every stencil, piece and decal starts at -1, so one that is never set is none. The side
    // offsets, the corner overlap and the top overlap all start at zero.
    int32_t m_Stencils[kCornerCount] = {-1, -1, -1, -1};
    int32_t m_SideOffsets[4] = {};
    int32_t m_Pieces[kPieceCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t m_OverlapCorners = 0;
    int32_t m_TopOverlap = 0;
    int32_t m_SpecialTopRight = -1;
    int32_t m_Decals[kDecalCount] = {-1, -1, -1, -1};
};

// Draws the background (when asked; the window's OnBackgroundDrawn follows) and then the frame.
void DrawSkinBorder(CJWindow* window, CFrameInterface& target, const Rect& rect, CSkinBorder* border,
                    bool drawBackground, bool hasCloseButton);
