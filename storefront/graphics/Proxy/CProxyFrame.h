// Frames without pixels that forward drawing to a target frame, moved by an offset or held in a clip.
#pragma once

#include <cstdint>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/object/ClassDeclare.h"

// Forwards every operation unchanged; the target is never owned and must outlive the proxy.
class CProxyFrame : public CFrameInterface {
    OM_DECLARE_CLASS(CProxyFrame)
public:
    CProxyFrame() { InitPropertyDefaults(); }
    // The default constructor runs first, so the properties are set up before the target is
    // stored.
    explicit CProxyFrame(CFrameInterface* target) : CProxyFrame() { m_target = target; }
    ~CProxyFrame() override { DestroyProperties(); }

    // The rectangles pass by reference, so any clipping the target does to them is visible to the
    // caller.
    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override
    {
        return m_target->Blit(source, sourceRect, destRect, registry);
    }
    void ClearRect(const Rect& rect) override { m_target->ClearRect(rect); }
    void Clear() override { m_target->Clear(); }
    void Fill(CColour& colour) override { m_target->Fill(colour); }
    void FillBytes(uint8_t value) override { m_target->FillBytes(value); }
    void FillRect(const Rect& rect, CColour& colour) override { m_target->FillRect(rect, colour); }
    using CFrameInterface::FillRect;
    uint32_t GetBitsPerPixel() const override { return m_target->GetBitsPerPixel(); }
    uint32_t GetBytesPerPixel() const override { return m_target->GetBytesPerPixel(); }
    // These pointers are the target's own, and they are inherited unchanged by the offset and
    // clipped proxies. Writing through them bypasses any offset or clip those proxies apply.
    uint8_t* GetPixels() const override { return m_target->GetPixels(); }
    uint8_t* GetPlane2() const override { return m_target->GetPlane2(); }
    uint8_t* GetPlane3() const override { return m_target->GetPlane3(); }
    uint8_t* GetPlane4() const override { return m_target->GetPlane4(); }
    uint8_t* GetPlane5() const override { return m_target->GetPlane5(); }
    void GetRect(Rect& out) const override { m_target->GetRect(out); }
    // The target is asked for its own target, so a chain of proxies resolves to whatever the
    // innermost frame returns.
    CFrameInterface* GetTargetFrame() override { return m_target->GetTargetFrame(); }
    uint32_t GetFormat() const override { return m_target->GetFormat(); }
    uint32_t GetHeight() const override { return m_target->GetHeight(); }
    uint32_t GetPitch() const override { return m_target->GetPitch(); }
    uint32_t GetWidthShift() const override { return m_target->GetWidthShift(); }
    uint32_t GetHeightShift() const override { return m_target->GetHeightShift(); }
    int32_t GetX() const override { return m_target->GetX(); }
    int32_t GetY() const override { return m_target->GetY(); }
    uint32_t GetWidth() const override { return m_target->GetWidth(); }
    const uint32_t* GetRowOffsets() const override { return m_target->GetRowOffsets(); }
    const uint32_t* GetPlane2Rows() const override { return m_target->GetPlane2Rows(); }
    const uint32_t* GetPlane3Rows() const override { return m_target->GetPlane3Rows(); }
    const uint32_t* GetPlane4Rows() const override { return m_target->GetPlane4Rows(); }
    const uint32_t* GetPlane5Rows() const override { return m_target->GetPlane5Rows(); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override
    {
        m_target->DrawLine(x1, y1, x2, y2, colour);
    }
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override
    {
        m_target->DrawAntiAliasedLine(x1, y1, x2, y2, colour);
    }
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override { return m_target->GetPixelColour(x, y, out); }
    uint32_t GetPixel(int32_t x, int32_t y) const override { return m_target->GetPixel(x, y); }
    void SetPixel(int32_t x, int32_t y, CColour& colour) override { m_target->SetPixel(x, y, colour); }
    bool IsPixelOpaque(int32_t x, int32_t y) const override { return m_target->IsPixelOpaque(x, y); }
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override { m_target->ApplyTableToRect(rect, table); }
    using CFrameInterface::ApplyTableToRect;
    // Unlike the other getters, this always returns null whatever the target holds.
    CPalette* GetPalette() const override { return nullptr; }
    // The result is the target's size plus 4. This is the only member here that checks for a null
    // target, giving 4 when there is none.
    uint32_t GetObjectSize() const override { return (m_target != nullptr ? m_target->GetObjectSize() : 0) + 4; }

    // It is virtual so that subclasses can rebuild the state that depends on the target: the
    // clipped proxy resets its clip and the offset-clipped proxy rewires its chain.
    virtual void SetTarget(CFrameInterface* target) { m_target = target; }
    CFrameInterface* GetTarget() const { return m_target; }

protected:
    // Every forwarding call dereferences this, so it must be set before the proxy is used.
    CFrameInterface* m_target = nullptr;
};

// A point p of the proxy is the point p - offset of the target.
class COffsetProxyFrame : public CProxyFrame {
    OM_DECLARE_CLASS(COffsetProxyFrame)
public:
    COffsetProxyFrame() { InitPropertyDefaults(); }
    ~COffsetProxyFrame() override { DestroyProperties(); }

    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override;
    void ClearRect(const Rect& rect) override;
    void FillRect(const Rect& rect, CColour& colour) override;
    using CFrameInterface::FillRect;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override;
    using CFrameInterface::ApplyTableToRect;
    void GetRect(Rect& out) const override;
    // The position reported is the offset alone, not added to the target's position.
    int32_t GetX() const override { return m_offsetX; }
    int32_t GetY() const override { return m_offsetY; }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override;
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override;
    uint32_t GetPixel(int32_t x, int32_t y) const override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    bool IsPixelOpaque(int32_t x, int32_t y) const override;

    // Nothing is cached from the offset, so the new one applies from the next call.
    void SetOffset(int32_t x, int32_t y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }

private:
    Rect Moved(const Rect& rect) const
    {
        Rect r = rect;
        r.Offset(-m_offsetX, -m_offsetY);
        return r;
    }
    // A positive offset moves drawing up and left in the target: with offset (10,5), proxy point
    // (10,5) lands on target point (0,0).
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
};

// Operations reach the target only inside the clip (target coordinates).
class CClippedProxyFrame : public CProxyFrame {
    OM_DECLARE_CLASS(CClippedProxyFrame)
public:
    CClippedProxyFrame() { InitPropertyDefaults(); }
    ~CClippedProxyFrame() override { DestroyProperties(); }

    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override;
    void ClearRect(const Rect& rect) override;
    void FillRect(const Rect& rect, CColour& colour) override;
    using CFrameInterface::FillRect;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override;
    using CFrameInterface::ApplyTableToRect;
    void GetRect(Rect& out) const override;
    // The size comes from the clip alone, not intersected with the target as GetRect is.
    uint32_t GetWidth() const override { return static_cast<uint32_t>(m_clip.x2 - m_clip.x1); }
    uint32_t GetHeight() const override { return static_cast<uint32_t>(m_clip.y2 - m_clip.y1); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override;
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override;
    uint32_t GetPixel(int32_t x, int32_t y) const override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    bool IsPixelOpaque(int32_t x, int32_t y) const override;
    void SetTarget(CFrameInterface* target) override;

    // The rectangle is stored as given, in target coordinates, with no intersection against the
    // target.
    void SetClipRect(const Rect& rect) { m_clip = rect; }
    // This sets both together without SetTarget's reset of the clip, so it is an alternative to
    // calling SetTarget and then SetClipRect.
    void SetTargetAndClip(CFrameInterface* target, const Rect& rect)
    {
        m_target = target;
        m_clip = rect;
    }
    const Rect& GetClipRect() const { return m_clip; }

private:
    // The range is half-open. With clip (0,0,10,10), (9,9) is inside but (10,0) is not.
    bool Inside(int32_t x, int32_t y) const { return x >= m_clip.x1 && x < m_clip.x2 && y >= m_clip.y1 && y < m_clip.y2; }
    Rect m_clip;
};

// Moves by the offset, then clips in the target's coordinates, then forwards.
class COffsetClippedProxyFrame : public CProxyFrame {
    OM_DECLARE_CLASS(COffsetClippedProxyFrame)
public:
    COffsetClippedProxyFrame() { InitPropertyDefaults(); }
    // SetTarget is what links the inner proxies, so this constructor calls it rather than storing
    // the target directly.
    explicit COffsetClippedProxyFrame(CFrameInterface* target) : COffsetClippedProxyFrame() { SetTarget(target); }
    ~COffsetClippedProxyFrame() override { DestroyProperties(); }

    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override
    {
        // Every drawing call enters m_offset, which moves the coordinates and passes them to
        // m_clipped, which clips them and forwards to the target.
        return m_offset.Blit(source, sourceRect, destRect, registry);
    }
    void ClearRect(const Rect& rect) override { m_offset.ClearRect(rect); }
    void FillRect(const Rect& rect, CColour& colour) override { m_offset.FillRect(rect, colour); }
    using CFrameInterface::FillRect;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override { m_offset.ApplyTableToRect(rect, table); }
    using CFrameInterface::ApplyTableToRect;
    void GetRect(Rect& out) const override;
    // Unlike COffsetProxyFrame, this adds the offset to the target's position, so m_target must be
    // set.
    int32_t GetX() const override { return m_target->GetX() + m_offset.GetOffsetX(); }
    int32_t GetY() const override { return m_target->GetY() + m_offset.GetOffsetY(); }
    // Width and height are the clip's size, taken in the target's coordinates.
    uint32_t GetWidth() const override { return m_clipped.GetWidth(); }
    uint32_t GetHeight() const override { return m_clipped.GetHeight(); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override
    {
        m_offset.DrawLine(x1, y1, x2, y2, colour);
    }
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override
    {
        m_offset.DrawAntiAliasedLine(x1, y1, x2, y2, colour);
    }
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override { return m_offset.GetPixelColour(x, y, out); }
    uint32_t GetPixel(int32_t x, int32_t y) const override { return m_offset.GetPixel(x, y); }
    void SetPixel(int32_t x, int32_t y, CColour& colour) override { m_offset.SetPixel(x, y, colour); }
    bool IsPixelOpaque(int32_t x, int32_t y) const override { return m_offset.IsPixelOpaque(x, y); }
    void SetTarget(CFrameInterface* target) override;

    // The stored clip was converted with the offset in force when it was set and is not converted
    // again. Set the offset before calling SetClipRect.
    void SetOffset(int32_t x, int32_t y) { m_offset.SetOffset(x, y); }
    // In the proxy's own coordinates.
    void SetClipRect(const Rect& rect);

private:
    // m_offset's target is m_clipped, linked by SetTarget rather than at construction.
    COffsetProxyFrame m_offset;
    CClippedProxyFrame m_clipped;
};
