// Drawing through a moved origin and a clip.
#include "storefront/toolkit/window/WindowDrawFrame.h"

void WindowDrawFrame::SetTarget(CFrameInterface* target)
{
    m_target = target;
    if (target)
        target->GetRect(m_clip);
    else
        m_clip = Rect{};
}

bool WindowDrawFrame::Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect,
                           ConverterRegistry* registry)
{
    destRect.Offset(m_originX, m_originY);
    if (!ClipBlitRects(m_clip, sourceRect, destRect))
        return false;
    return m_target->Blit(source, sourceRect, destRect, registry);
}

void WindowDrawFrame::ClearRect(const Rect& rect)
{
    Rect r = rect;
    if (ToTarget(r))
        m_target->ClearRect(r);
}

void WindowDrawFrame::FillRect(const Rect& rect, CColour& colour)
{
    Rect r = rect;
    if (ToTarget(r))
        m_target->FillRect(r, colour);
}

void WindowDrawFrame::ApplyTableToRect(const Rect& rect, const uint8_t* table)
{
    Rect r = rect;
    if (ToTarget(r))
        m_target->ApplyTableToRect(r, table);
}

void WindowDrawFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    x1 += m_originX;
    x2 += m_originX;
    y1 += m_originY;
    y2 += m_originY;
    if (ClipLine(m_clip, x1, y1, x2, y2))
        m_target->DrawLine(x1, y1, x2, y2, colour);
}

bool WindowDrawFrame::GetPixelColour(int32_t x, int32_t y, CColour& out) const
{
    x += m_originX;
    y += m_originY;
    return Inside(x, y) && m_target->GetPixelColour(x, y, out);
}

uint32_t WindowDrawFrame::GetPixel(int32_t x, int32_t y) const
{
    x += m_originX;
    y += m_originY;
    return Inside(x, y) ? m_target->GetPixel(x, y) : 0;
}

void WindowDrawFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    x += m_originX;
    y += m_originY;
    if (Inside(x, y))
        m_target->SetPixel(x, y, colour);
}

bool WindowDrawFrame::IsPixelOpaque(int32_t x, int32_t y) const
{
    x += m_originX;
    y += m_originY;
    return Inside(x, y) && m_target->IsPixelOpaque(x, y);
}
