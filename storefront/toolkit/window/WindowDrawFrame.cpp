// Origin and clip of the tree's drawing frame in terms of the proxy's offset and clip.
#include "storefront/toolkit/window/WindowDrawFrame.h"

void WindowDrawFrame::SetTarget(CFrameInterface* target)
{
    COffsetClippedProxyFrame::SetTarget(target);
    m_real = target;
    m_clip = Rect{};
    if (target)
        target->GetRect(m_clip);
    SetClip(m_clip);
}

void WindowDrawFrame::SetOrigin(int32_t x, int32_t y)
{
    m_originX = x;
    m_originY = y;
    // The proxy reaches the target at p - offset.
    SetOffset(-x, -y);
}

void WindowDrawFrame::SetClip(const Rect& clip)
{
    m_clip = clip;
    // The proxy takes its clip in its own coordinates.
    Rect own = clip;
    own.Offset(-m_originX, -m_originY);
    SetClipRect(own);
}
