// The frame a window tree draws through: the graphics layer's offset-clipped proxy, driven by an
// origin and a clip in the real frame's coordinates that the tree saves and restores per window.
#pragma once

#include "storefront/graphics/Proxy/CProxyFrame.h"

class WindowDrawFrame final : public COffsetClippedProxyFrame {
public:
    WindowDrawFrame() = default;
    explicit WindowDrawFrame(CFrameInterface* target) { WindowDrawFrame::SetTarget(target); }

    // The clip becomes the target's whole rectangle; the origin stays.
    void SetTarget(CFrameInterface* target) override;
    CFrameInterface* GetTarget() const { return m_real; }
    // A local point p lands on the target at p + origin.
    void SetOrigin(int32_t x, int32_t y);
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }
    // In the target's coordinates.
    void SetClip(const Rect& clip);
    const Rect& GetClip() const { return m_clip; }

private:
    CFrameInterface* m_real = nullptr;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    Rect m_clip;
};
