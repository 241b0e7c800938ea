// Offset, clipped and offset-clipped proxies: coordinates moved or held on the way to the target.
#include "storefront/graphics/Proxy/CProxyFrame.h"

OM_IMPLEMENT_CLASS(CProxyFrame, CFrameInterface, 1.0f, nullptr)
OM_IMPLEMENT_CLASS(COffsetProxyFrame, CProxyFrame, 0.0f, nullptr)
OM_IMPLEMENT_CLASS(CClippedProxyFrame, CProxyFrame, 0.0f, nullptr)
OM_IMPLEMENT_CLASS(COffsetClippedProxyFrame, CProxyFrame, 1.0f, nullptr)

bool COffsetProxyFrame::Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect,
                             ConverterRegistry* registry)
{
    // The caller's destRect is changed in place and stays moved after the call. With offset
    // (10,5), (30,30,40,40) becomes (20,25,30,35).
    destRect.Offset(-m_offsetX, -m_offsetY);
    return m_target->Blit(source, sourceRect, destRect, registry);
}

// Moved works on a copy because these rectangles arrive as const.
void COffsetProxyFrame::ClearRect(const Rect& rect) { m_target->ClearRect(Moved(rect)); }
void COffsetProxyFrame::FillRect(const Rect& rect, CColour& colour) { m_target->FillRect(Moved(rect), colour); }
void COffsetProxyFrame::ApplyTableToRect(const Rect& rect, const uint8_t* table)
{
    m_target->ApplyTableToRect(Moved(rect), table);
}

// The target's rectangle is shifted by +offset, the reverse of how drawing is moved, since proxy
// point p is target point p - offset.
void COffsetProxyFrame::GetRect(Rect& out) const
{
    m_target->GetRect(out);
    out.Offset(m_offsetX, m_offsetY);
}

void COffsetProxyFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    m_target->DrawLine(x1 - m_offsetX, y1 - m_offsetY, x2 - m_offsetX, y2 - m_offsetY, colour);
}

void COffsetProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour)
{
    const float dx = static_cast<float>(m_offsetX), dy = static_cast<float>(m_offsetY);
    m_target->DrawAntiAliasedLine(x1 - dx, y1 - dy, x2 - dx, y2 - dy, colour);
}

bool COffsetProxyFrame::GetPixelColour(int32_t x, int32_t y, CColour& out) const
{
    return m_target->GetPixelColour(x - m_offsetX, y - m_offsetY, out);
}
uint32_t COffsetProxyFrame::GetPixel(int32_t x, int32_t y) const { return m_target->GetPixel(x - m_offsetX, y - m_offsetY); }
void COffsetProxyFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    m_target->SetPixel(x - m_offsetX, y - m_offsetY, colour);
}
bool COffsetProxyFrame::IsPixelOpaque(int32_t x, int32_t y) const
{
    return m_target->IsPixelOpaque(x - m_offsetX, y - m_offsetY);
}

bool CClippedProxyFrame::Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect,
                              ConverterRegistry* registry)
{
    // Both rectangles may be shrunk in place. When nothing is left, the target is not called and
    // false is returned.
    if (!ClipBlitRects(m_clip, sourceRect, destRect))
        return false;
    return m_target->Blit(source, sourceRect, destRect, registry);
}

void CClippedProxyFrame::ClearRect(const Rect& rect)
{
    Rect r = rect;
    // The clip is applied to a copy, and the call is dropped when the rectangle misses the clip.
    if (ClipRect(m_clip, r))
        m_target->ClearRect(r);
}

void CClippedProxyFrame::FillRect(const Rect& rect, CColour& colour)
{
    Rect r = rect;
    if (ClipRect(m_clip, r))
        m_target->FillRect(r, colour);
}

void CClippedProxyFrame::ApplyTableToRect(const Rect& rect, const uint8_t* table)
{
    Rect r = rect;
    if (ClipRect(m_clip, r))
        m_target->ApplyTableToRect(r, table);
}

// The result is the clip intersected with the target's rectangle. When the two are disjoint, it is
// a zero-size rectangle at the clip's top-left corner.
void CClippedProxyFrame::GetRect(Rect& out) const
{
    Rect target;
    m_target->GetRect(target);
    out = m_clip;
    if (!ClipRect(target, out))
        out = Rect{out.x1, out.y1, out.x1, out.y1};
}

void CClippedProxyFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    // ClipLine rewrites the end points to the part inside the clip before they are forwarded.
    if (ClipLine(m_clip, x1, y1, x2, y2))
        m_target->DrawLine(x1, y1, x2, y2, colour);
}

void CClippedProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour)
{
    if (ClipLineFloat(m_clip, x1, y1, x2, y2))
        m_target->DrawAntiAliasedLine(x1, y1, x2, y2, colour);
}

bool CClippedProxyFrame::GetPixelColour(int32_t x, int32_t y, CColour& out) const
{
    // Outside the clip the result is false and out is left untouched.
    return Inside(x, y) && m_target->GetPixelColour(x, y, out);
}
uint32_t CClippedProxyFrame::GetPixel(int32_t x, int32_t y) const { return Inside(x, y) ? m_target->GetPixel(x, y) : 0; }
void CClippedProxyFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    if (Inside(x, y))
        m_target->SetPixel(x, y, colour);
}
bool CClippedProxyFrame::IsPixelOpaque(int32_t x, int32_t y) const
{
    return Inside(x, y) && m_target->IsPixelOpaque(x, y);
}

void CClippedProxyFrame::SetTarget(CFrameInterface* target)
{
    // Each new target resets the clip to that target's whole rectangle. A null target keeps the
    // old clip.
    m_target = target;
    if (target != nullptr)
        target->GetRect(m_clip);
}

void COffsetClippedProxyFrame::SetTarget(CFrameInterface* target)
{
    // The chain runs from m_offset to m_clipped to the target. m_clipped is given the target
    // first, which resets its clip. m_target is kept too, for GetX and GetY.
    m_target = target;
    m_clipped.SetTarget(target);
    m_offset.SetTarget(&m_clipped);
}

void COffsetClippedProxyFrame::SetClipRect(const Rect& rect)
{
    Rect r = rect;
    // Clipping happens after the move, so the clip is turned into target coordinates. With offset
    // (10,0), (10,0,50,50) is stored as (0,0,40,50).
    r.Offset(-m_offset.GetOffsetX(), -m_offset.GetOffsetY());
    m_clipped.SetClipRect(r);
}

void COffsetClippedProxyFrame::GetRect(Rect& out) const
{
    // This is the stored clip moved back by the offset. Unlike the clipped proxy's GetRect, it is
    // not intersected with the target.
    out = m_clipped.GetClipRect();
    out.Offset(m_offset.GetOffsetX(), m_offset.GetOffsetY());
}
