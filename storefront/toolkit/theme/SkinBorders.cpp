// Skin borders: their properties and their drawing.
#include "storefront/toolkit/theme/SkinBorders.h"

#include <algorithm>
#include <optional>

#include "storefront/graphics/ColourProperty.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/theme/SkinItemProperty.h"
#include "storefront/toolkit/window/CJWindow.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"

namespace {

// Unlike the theme's colour helper, this one marks the property as having alpha and takes a
// default alpha.
void AddColour(CClassInfo* info, const char* name, uint32_t offset, uint32_t size, uint32_t r, uint32_t g,
               uint32_t b, uint32_t a)
{
    auto* property = new ColourProperty(name, offset, size, 0, 1, r, g, b, a, nullptr);
    property->SetWithAlpha(true);
    info->AddProperty(property);
}

// Frame properties hold an index into the frame library, which SkinPicture turns into a picture
// when drawing.
void AddFrame(CClassInfo* info, const char* name, uint32_t offset, uint32_t size)
{
    info->AddProperty(new CSkinItemProperty(name, offset, size, &GetFrameLibrary()));
}

CFrameInterface* SkinPicture(int32_t index) { return GetToolkitGraphics().SkinFrame(index); }

// A null frame gives an all-zero rect, so missing pieces add nothing to the offsets computed from
// their bounds.
Rect BoundsOf(const CFrameInterface* frame)
{
    Rect r{};
    if (frame)
        frame->GetRect(r);
    return r;
}

// While drawing a border the clip is the parent's visible area, so that pieces may reach outside
// the window itself.
class ParentClip {
public:
    // The parent's area is computed in the window's local coordinates, moved by the draw frame's
    // origin, then clipped to the real surface. For example, parent scroll 0, window x1 = 10 and
    // parent width 200 give -10..190, or 40..240 at origin 50. When they do not overlap the clip
    // is empty, so nothing draws.
    ParentClip(CJWindow* window, CFrameInterface& target) : m_frame(dynamic_cast<WindowDrawFrame*>(&target))
    {
        CJWindow* parent = window->GetParent();
        if (!m_frame || !parent)
            return;
        m_saved = m_frame->GetClip();
        Rect area{parent->GetScrollX() - window->GetRect().x1, parent->GetScrollY() - window->GetRect().y1, 0, 0};
        area.x2 = area.x1 + parent->GetWidth();
        area.y2 = area.y1 + parent->GetHeight();
        area.Offset(m_frame->GetOriginX(), m_frame->GetOriginY());
        Rect surface{};
        if (CFrameInterface* real = m_frame->GetTarget())
            real->GetRect(surface);
        if (!ClipRect(surface, area))
            area = Rect{};
        m_frame->SetClip(area);
        m_active = true;
    }
    // The old clip is restored only if the constructor installed a new one, that is, for a
    // WindowDrawFrame target with a parent.
    ~ParentClip()
    {
        if (m_active)
            m_frame->SetClip(m_saved);
    }
    ParentClip(const ParentClip&) = delete;
    ParentClip& operator=(const ParentClip&) = delete;

private:
    WindowDrawFrame* m_frame;
    Rect m_saved;
    bool m_active = false;
};

// The band is given in rect-local coordinates and used as the texture source, while the
// destination is the band moved by rect's top-left, so the texture lines up from rect's origin.
// Empty bands are skipped.
void TileBand(CFrameInterface& target, const CFrameInterface* texture, const Rect& band, const Rect& rect)
{
    if (band.IsEmpty())
        return;
    Rect dest = band;
    dest.Offset(rect.x1, rect.y1);
    GetToolkitGraphics().TileTexture(target, texture, dest, band);
}

}  // namespace

// Declares the properties shared by both border kinds. The background colour defaults to white at
// alpha 24.
void CSkinBorder::Declare(CClassInfo* info)
{
    AddFrame(info, "Texture/Background Texture", OM_FIELD(CSkinBorder, m_BackgroundTexture));
    AddColour(info, "Background Color", OM_FIELD(CSkinBorder, m_BackgroundColor), 255, 255, 255, 24);
}
OM_IMPLEMENT_ABSTRACT_CLASS(CSkinBorder, CObject, 1.0f, &CSkinBorder::Declare)

CFrameInterface* CSkinBorder::GetBackgroundTexture() const { return SkinPicture(m_BackgroundTexture); }

void CClassicSkinBorder::Declare(CClassInfo* info)
{
    info->AddProperty(new CIntProperty("Texture Margin", "Pixels", OM_FIELD(CClassicSkinBorder, m_TextureMargin), 0,
                                       1, 0, nullptr, 0, 0));
    AddColour(info, "Top Outer Color", OM_FIELD(CClassicSkinBorder, m_TopOuter), 255, 255, 255, 24);
    AddColour(info, "Top Inner Color", OM_FIELD(CClassicSkinBorder, m_TopInner), 255, 255, 255, 24);
    AddColour(info, "Bottom Inner Color", OM_FIELD(CClassicSkinBorder, m_BottomInner), 0, 0, 0, 128);
    AddColour(info, "Bottom Outer Color", OM_FIELD(CClassicSkinBorder, m_BottomOuter), 0, 0, 0, 128);
}
OM_IMPLEMENT_CLASS(CClassicSkinBorder, CSkinBorder, 1.0f, &CClassicSkinBorder::Declare)

void CClassicSkinBorder::DrawBackground(CJWindow*, CFrameInterface& target, const Rect& rect)
{
    // The background is inset by the texture margin on every side, and a negative margin grows it
    // instead. A texture wins over the background colour.
    const int32_t m = m_TextureMargin;
    const Rect inner{rect.x1 + m, rect.y1 + m, rect.x2 - m, rect.y2 - m};
    if (CFrameInterface* texture = GetBackgroundTexture()) {
        GetToolkitGraphics().TileTexture(target, texture, inner, inner);
        return;
    }
    CColour colour = m_BackgroundColor;
    target.FillRect(inner, colour);
}

// Draws two one-pixel rings. The outer ring has its top and left in the top-outer colour and its
// right and bottom in the bottom-outer colour. The inner ring sits one pixel further in, with the
// inner colours. The top and left strips start first and cover the shared corners.
void CClassicSkinBorder::DrawFrame(CJWindow*, CFrameInterface& target, const Rect& r, bool)
{
    const int32_t l = r.x1, t = r.y1, rr = r.x2, b = r.y2;
    CColour topOuter = m_TopOuter, bottomOuter = m_BottomOuter, topInner = m_TopInner, bottomInner = m_BottomInner;
    target.FillRect(Rect{l, t, rr, t + 1}, topOuter);
    target.FillRect(Rect{l, t, l + 1, b}, topOuter);
    target.FillRect(Rect{rr - 1, t + 1, rr, b - 1}, bottomOuter);
    target.FillRect(Rect{l + 1, b - 1, rr, b}, bottomOuter);
    target.FillRect(Rect{l + 1, t + 1, rr - 1, t + 2}, topInner);
    target.FillRect(Rect{l + 1, t + 1, l + 2, b - 1}, topInner);
    target.FillRect(Rect{rr - 2, t + 2, rr - 1, b - 2}, bottomInner);
    target.FillRect(Rect{l + 2, b - 2, rr - 1, b - 1}, bottomInner);
}

void CAlphaSkinBorder::Declare(CClassInfo* info)
{
    AddFrame(info, "Texture/Top Left Alpha", OM_FIELD(CAlphaSkinBorder, m_Stencils[kCornerTopLeft]));
    AddFrame(info, "Texture/Top Right Alpha", OM_FIELD(CAlphaSkinBorder, m_Stencils[kCornerTopRight]));
    AddFrame(info, "Texture/Bottom Left Alpha", OM_FIELD(CAlphaSkinBorder, m_Stencils[kCornerBottomLeft]));
    AddFrame(info, "Texture/Bottom Right Alpha", OM_FIELD(CAlphaSkinBorder, m_Stencils[kCornerBottomRight]));
    info->AddProperty(new CIntProperty("Texture/Left Side Offset", "Pixels", OM_FIELD(CAlphaSkinBorder, m_SideOffsets[0]), 0, 1, 0,
                                       nullptr, 0, 0));
    info->AddProperty(new CIntProperty("Texture/Top Side Offset", "Pixels", OM_FIELD(CAlphaSkinBorder, m_SideOffsets[1]), 0, 1, 0,
                                       nullptr, 0, 0));
    info->AddProperty(new CIntProperty("Texture/Right Side Offset", "Pixels", OM_FIELD(CAlphaSkinBorder, m_SideOffsets[2]), 0, 1, 0,
                                       nullptr, 0, 0));
    info->AddProperty(new CIntProperty("Texture/Bottom Side Offset", "Pixels", OM_FIELD(CAlphaSkinBorder, m_SideOffsets[3]), 0, 1, 0,
                                       nullptr, 0, 0));
    AddFrame(info, "Frame/Top Left Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[0]));
    AddFrame(info, "Frame/Top Center Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[1]));
    AddFrame(info, "Frame/Top Right Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[2]));
    AddFrame(info, "Frame/Center Left Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[3]));
    AddFrame(info, "Frame/Center Right Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[4]));
    AddFrame(info, "Frame/Bottom Left Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[5]));
    AddFrame(info, "Frame/Bottom Center Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[6]));
    AddFrame(info, "Frame/Bottom Right Highlight", OM_FIELD(CAlphaSkinBorder, m_Pieces[7]));
    info->AddProperty(new CBoolProperty("Frame/Overlap Corners", OM_FIELD(CAlphaSkinBorder, m_OverlapCorners), 0, 1,
                                        0, nullptr));
    info->AddProperty(new CIntProperty("Frame/Top Overlap Ammount", OM_FIELD(CAlphaSkinBorder, m_TopOverlap), 0, 1,
                                       0, nullptr, 0, 0));
    AddFrame(info, "Frame/Special Top Right Highlight", OM_FIELD(CAlphaSkinBorder, m_SpecialTopRight));
    AddFrame(info, "Decals/Top Center Decal", OM_FIELD(CAlphaSkinBorder, m_Decals[kDecalTop]));
    // Attaches the extra text to the top decal property, the one just added.
    info->GetLastProperty()->SetExtraText(CRefString("Title Plate"));
    AddFrame(info, "Decals/Bottom Center Decal", OM_FIELD(CAlphaSkinBorder, m_Decals[kDecalBottom]));
    AddFrame(info, "Decals/Left Center Decal", OM_FIELD(CAlphaSkinBorder, m_Decals[kDecalLeft]));
    AddFrame(info, "Decals/Right Center Decal", OM_FIELD(CAlphaSkinBorder, m_Decals[kDecalRight]));
}
OM_IMPLEMENT_CLASS(CAlphaSkinBorder, CSkinBorder, 1.0f, &CAlphaSkinBorder::Declare)

void CAlphaSkinBorder::DrawBackground(CJWindow* window, CFrameInterface& target, const Rect& rect)
{
    // The parent clip holds for the whole function and is restored when it returns.
    ParentClip clip(window, target);
    CFrameInterface* texture = GetBackgroundTexture();
    CFrameInterface* stencils[kCornerCount];
    bool anyStencil = false;
    for (int i = 0; i < kCornerCount; ++i) {
        stencils[i] = SkinPicture(m_Stencils[i]);
        anyStencil = anyStencil || stencils[i];
    }
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    // Without a texture, or without any corner stencil, the whole rect is simply tiled with the
    // texture or filled with the background colour.
    if (!texture || !anyStencil) {
        if (texture) {
            const Rect whole{0, 0, w, h};
            TileBand(target, texture, whole, rect);
        } else {
            CColour colour = m_BackgroundColor;
            target.FillRect(rect, colour);
        }
        return;
    }
    // Each corner is anchored at its own rect corner, and the stencil bounds are offsets from that
    // anchor.
    const int32_t cornerX[kCornerCount] = {rect.x1, rect.x2, rect.x1, rect.x2};
    const int32_t cornerY[kCornerCount] = {rect.y1, rect.y1, rect.y2, rect.y2};
    Rect bounds[kCornerCount];
    for (int i = 0; i < kCornerCount; ++i) {
        bounds[i] = BoundsOf(stencils[i]);
        if (!stencils[i])
            continue;
        // The stencil keeps its alpha and takes the texture's colours, so the texture takes its shape.
        Rect source = bounds[i];
        source.Offset(cornerX[i], cornerY[i]);
        // This tiles into the stencil picture itself, replacing its colours on every draw before
        // the stencil is drawn to the target.
        GetToolkitGraphics().TileTexture(*stencils[i], texture, bounds[i], source);
        target.DrawFrame(stencils[i], cornerX[i], cornerY[i], FindBlitType("Normal"));
    }
    // The side band runs from the lowest top-stencil bottom to the highest bottom-stencil top. For
    // example, top y2 = 12, bottom y1 = -10 and h = 100 give 12..90.
    int32_t middleTop = 0;
    int32_t middleBottom = h;
    for (int i : {kCornerTopLeft, kCornerTopRight})
        if (stencils[i])
            middleTop = std::max(middleTop, bounds[i].y2);
    for (int i : {kCornerBottomLeft, kCornerBottomRight})
        if (stencils[i])
            middleBottom = std::min(middleBottom, h + bounds[i].y1);
    // The side band spans the full width, widened by the left and right side offsets. The top and
    // bottom bands fill between their corners and reach out by the top and bottom offsets. For
    // example, top-left x2 = 12, top-right x1 = -12 and w = 100 give a top band of 12..88.
    TileBand(target, texture, Rect{-m_SideOffsets[0], middleTop, w + m_SideOffsets[2], middleBottom}, rect);
    TileBand(target, texture,
             Rect{bounds[kCornerTopLeft].x2, -m_SideOffsets[1], w + bounds[kCornerTopRight].x1, middleTop}, rect);
    TileBand(target, texture,
             Rect{bounds[kCornerBottomLeft].x2, middleBottom, w + bounds[kCornerBottomRight].x1, h + m_SideOffsets[3]},
             rect);
}

void CAlphaSkinBorder::DrawFrame(CJWindow* window, CFrameInterface& target, const Rect& rect, bool hasCloseButton)
{
    CFrameInterface* p[kPieceCount];
    for (int i = 0; i < kPieceCount; ++i)
        p[i] = SkinPicture(m_Pieces[i]);
    // Without a top-left piece no part of the frame is drawn.
    if (!p[kTopLeft])
        return;
    // With a close button, the special top-right piece replaces the normal one when it is set.
    if (hasCloseButton)
        if (CFrameInterface* special = SkinPicture(m_SpecialTopRight))
            p[kTopRight] = special;
    ParentClip clip(window, target);
    Rect b[kPieceCount];
    for (int i = 0; i < kPieceCount; ++i)
        b[i] = BoundsOf(p[i]);
    // With overlapping corners the edges run the full width or height under the corners. Otherwise
    // they start one pixel inside each corner piece. The top edge also reaches a pixels further at
    // both ends; for example, top-left x2 = 10, top-right x1 = -10, w = 100 and a = 2 give 7..92.
    const bool o = m_OverlapCorners != 0;
    const int32_t a = m_TopOverlap;
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    // A missing piece or an empty strip is skipped. The strip is in rect-local coordinates and is
    // moved by rect's top-left for the destination.
    const auto edge = [&](CFrameInterface* piece, const Rect& strip) {
        if (!piece || strip.Width() <= 0 || strip.Height() <= 0)
            return;
        Rect dest = strip;
        dest.Offset(rect.x1, rect.y1);
        GetToolkitGraphics().TileBorder(target, piece, dest, strip);
    };
    edge(p[kTopCenter], Rect{(o ? 0 : b[kTopLeft].x2 - 1) - a, b[kTopCenter].y1,
                             w + (o ? 0 : b[kTopRight].x1) + a, b[kTopCenter].y2});
    edge(p[kBottomCenter], Rect{o ? 0 : b[kBottomLeft].x2 - 1, h + b[kBottomCenter].y1,
                                w + (o ? 0 : b[kBottomRight].x1), h + b[kBottomCenter].y2});
    edge(p[kCenterLeft], Rect{b[kCenterLeft].x1, o ? 0 : b[kTopLeft].y2 - 1, b[kCenterLeft].x2,
                              h + (o ? 0 : b[kBottomLeft].y1)});
    edge(p[kCenterRight], Rect{w + b[kCenterRight].x1 - 1, o ? 0 : b[kTopRight].y2 - 1, w + b[kCenterRight].x2,
                               h + (o ? 0 : b[kBottomRight].y1)});
    ConverterRegistry* plain = FindBlitType("Normal");
    const struct {
        int piece;
        int32_t x, y;
    } corners[] = {{kTopLeft, rect.x1, rect.y1},
                   {kTopRight, rect.x2, rect.y1},
                   {kBottomLeft, rect.x1, rect.y2},
                   {kBottomRight, rect.x2, rect.y2}};
    // Corners are drawn after the edges so they cover the edges' ends.
    for (const auto& c : corners)
        if (p[c.piece])
            target.DrawFrame(p[c.piece], c.x, c.y, plain);
    // Decals sit at the middle of each side and are drawn last, over corners and edges.
    const int32_t midX = rect.x1 + (rect.x2 - rect.x1) / 2;
    const int32_t midY = rect.y1 + (rect.y2 - rect.y1) / 2;
    const struct {
        int decal;
        int32_t x, y;
    } decals[] = {{kDecalTop, midX, rect.y1}, {kDecalBottom, midX, rect.y2}, {kDecalLeft, rect.x1, midY},
                  {kDecalRight, rect.x2, midY}};
    for (const auto& d : decals)
        if (CFrameInterface* decal = SkinPicture(m_Decals[d.decal]))
            target.DrawFrame(decal, d.x, d.y, plain);
}

// A null border draws nothing. The background is drawn before OnBackgroundDrawn is called, and the
// frame always follows, even when the background is skipped.
void DrawSkinBorder(CJWindow* window, CFrameInterface& target, const Rect& rect, CSkinBorder* border,
                    bool drawBackground, bool hasCloseButton)
{
    if (!border)
        return;
    if (drawBackground) {
        border->DrawBackground(window, target, rect);
        window->OnBackgroundDrawn(target);
    }
    border->DrawFrame(window, target, rect, hasCloseButton);
}
