// The frame a window tree draws through: a moved origin and a clip over a real frame, so that each
// window draws in its own coordinates and never outside its visible area.
#pragma once

#include "storefront/graphics/CFrameInterface.h"

class WindowDrawFrame final : public CFrameInterface {
public:
    WindowDrawFrame() = default;
    explicit WindowDrawFrame(CFrameInterface* target) { SetTarget(target); }

    // The clip becomes the target's whole rectangle; the origin stays.
    void SetTarget(CFrameInterface* target);
    CFrameInterface* GetTarget() const { return m_target; }
    // A local point p lands on the target at p + origin.
    void SetOrigin(int32_t x, int32_t y)
    {
        m_originX = x;
        m_originY = y;
    }
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }
    // In the target's coordinates.
    void SetClip(const Rect& clip) { m_clip = clip; }
    const Rect& GetClip() const { return m_clip; }

    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override;
    void ClearRect(const Rect& rect) override;
    void Clear() override { ClearRect(LocalClip()); }
    void Fill(CColour& colour) override { FillRect(LocalClip(), colour); }
    void FillBytes(uint8_t value) override { m_target->FillBytes(value); }
    void FillRect(const Rect& rect, CColour& colour) override;
    using CFrameInterface::FillRect;
    uint32_t GetBitsPerPixel() const override { return m_target->GetBitsPerPixel(); }
    uint32_t GetBytesPerPixel() const override { return m_target->GetBytesPerPixel(); }
    uint8_t* GetPixels() const override { return m_target->GetPixels(); }
    uint8_t* GetPlane2() const override { return m_target->GetPlane2(); }
    uint8_t* GetPlane3() const override { return m_target->GetPlane3(); }
    uint8_t* GetPlane4() const override { return m_target->GetPlane4(); }
    uint8_t* GetPlane5() const override { return m_target->GetPlane5(); }
    void GetRect(Rect& out) const override { out = LocalClip(); }
    CFrameInterface* GetTargetFrame() override { return m_target->GetTargetFrame(); }
    uint32_t GetFormat() const override { return m_target->GetFormat(); }
    uint32_t GetHeight() const override { return static_cast<uint32_t>(m_clip.Height()); }
    uint32_t GetPitch() const override { return m_target->GetPitch(); }
    uint32_t GetWidthShift() const override { return m_target->GetWidthShift(); }
    uint32_t GetHeightShift() const override { return m_target->GetHeightShift(); }
    int32_t GetX() const override { return m_target->GetX() - m_originX; }
    int32_t GetY() const override { return m_target->GetY() - m_originY; }
    uint32_t GetWidth() const override { return static_cast<uint32_t>(m_clip.Width()); }
    const uint32_t* GetRowOffsets() const override { return m_target->GetRowOffsets(); }
    const uint32_t* GetPlane2Rows() const override { return m_target->GetPlane2Rows(); }
    const uint32_t* GetPlane3Rows() const override { return m_target->GetPlane3Rows(); }
    const uint32_t* GetPlane4Rows() const override { return m_target->GetPlane4Rows(); }
    const uint32_t* GetPlane5Rows() const override { return m_target->GetPlane5Rows(); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override;
    uint32_t GetPixel(int32_t x, int32_t y) const override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    bool IsPixelOpaque(int32_t x, int32_t y) const override;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override;
    using CFrameInterface::ApplyTableToRect;

private:
    Rect LocalClip() const
    {
        Rect r = m_clip;
        r.Offset(-m_originX, -m_originY);
        return r;
    }
    // Moves a local rectangle onto the target and clips it; false when nothing is left.
    bool ToTarget(Rect& rect) const
    {
        rect.Offset(m_originX, m_originY);
        return ClipRect(m_clip, rect);
    }
    bool Inside(int32_t tx, int32_t ty) const
    {
        return tx >= m_clip.x1 && tx < m_clip.x2 && ty >= m_clip.y1 && ty < m_clip.y2;
    }

    CFrameInterface* m_target = nullptr;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    Rect m_clip;
};
