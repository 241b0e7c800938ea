// The scaled proxy: draws through a scale factor by blitting cached pre-scaled copies of its source
// frames; and the cache of scaled copies that the front end and the forms use as well.
#pragma once

#include <cstdint>
#include <memory>

#include "storefront/graphics/Proxy/CProxyFrame.h"

class CFrame;
class SteppedScaledBlit;
class CFileBuf;
class CacheFileWrite;

// Owns one scaled copy of a source frame.
class CScaledFrameHolder : public CObject {
    OM_DECLARE_CLASS(CScaledFrameHolder)
public:
    CScaledFrameHolder() { InitPropertyDefaults(); }
    explicit CScaledFrameHolder(CFrame* copy) : CScaledFrameHolder() { m_copy = copy; }
    ~CScaledFrameHolder() override;

    CFrame* GetCopy() const { return m_copy; }

private:
    CFrame* m_copy = nullptr;
};

// A point p of the proxy is the point p x scale of the target (truncated).
class CScaledProxyFrame : public CProxyFrame {
    OM_DECLARE_CLASS(CScaledProxyFrame)
public:
    CScaledProxyFrame() { InitPropertyDefaults(); }
    explicit CScaledProxyFrame(CFrameInterface* target) : CScaledProxyFrame() { m_target = target; }
    ~CScaledProxyFrame() override { DestroyProperties(); }

    // Draws the source's scaled copy; false when nothing was drawn.
    bool Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect, ConverterRegistry* registry) override;
    void ClearRect(const Rect& rect) override { m_target->ClearRect(Scaled(rect)); }
    void FillRect(const Rect& rect, CColour& colour) override { m_target->FillRect(Scaled(rect), colour); }
    using CFrameInterface::FillRect;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override
    {
        m_target->ApplyTableToRect(Scaled(rect), table);
    }
    using CFrameInterface::ApplyTableToRect;
    void GetRect(Rect& out) const override;
    int32_t GetX() const override;
    int32_t GetY() const override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    // Float end points are scaled without truncation.
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override;
    bool GetPixelColour(int32_t x, int32_t y, CColour& out) const override;
    uint32_t GetPixel(int32_t x, int32_t y) const override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    bool IsPixelOpaque(int32_t x, int32_t y) const override;

    // Scales that are not finite and above 0 are refused (the old scale stays); answers whether taken.
    bool SetScale(float x, float y);
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // A rectangle by (sx, sy): corners truncated, the size truncated separately.
    static Rect ScaleRect(const Rect& rect, float sx, float sy);

private:
    Rect Scaled(const Rect& rect) const { return ScaleRect(rect, m_scaleX, m_scaleY); }
    int32_t ScaledX(int32_t x) const { return static_cast<int32_t>(static_cast<float>(x) * m_scaleX); }
    int32_t ScaledY(int32_t y) const { return static_cast<int32_t>(static_cast<float>(y) * m_scaleY); }

    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

// The source's scaled copy of exactly that size, made on demand and kept (one per source) until the
// source is destroyed or another size is asked for; later changes of the source's pixels are not
// seen. Null for a null source or an empty size.
CFrame* GetScaledFrame(const CFrameInterface* source, uint32_t width, uint32_t height);
// A new frame at the display depth holding the source resampled to (width, height); null for an
// empty size or when memory runs out.
CFrame* ScaleFrame(const CFrameInterface* source, uint32_t width, uint32_t height);
// Drops the scaled copy held for a source and what is known of its file (frames call it as they
// are destroyed).
void ForgetScaledFrame(const CFrameInterface* source);
// A frame loaded from a named sheet, whose compiled file is `compiledPath`: its scaled copies are
// kept beside that file (the path with ".<width>x<height>" added) under the same rule, the sheet's
// time, so a game started again reads the copy instead of scaling again, and a changed sheet or
// another size scales afresh. Frames not told so are scaled in memory only.
void RememberFrameSource(const CFrameInterface* frame, const char* compiledPath, uint64_t sheetTime, uint32_t openFlags);

// The copy GetScaledFrame makes, made in bounded steps for a caller that must not hold a frame for a
// whole picture: its saved file read, else the source resampled a few lines a step and the result
// saved; once done the copy is kept as GetScaledFrame keeps it (which then answers it at once), with
// the same pixels. The source must live until Step answers true or the build is dropped.
class ScaledFrameBuild {
public:
    ScaledFrameBuild(const CFrameInterface* source, uint32_t width, uint32_t height);
    ~ScaledFrameBuild();
    ScaledFrameBuild(const ScaledFrameBuild&) = delete;
    ScaledFrameBuild& operator=(const ScaledFrameBuild&) = delete;

    // One step; true once the copy is kept or cannot be made.
    bool Step();
    // True while the copy's file is written on its worker: steps until then only look at it, so a
    // frame need take no more of them.
    bool IsWaitingOnDisk() const;
    // The steps taken so far.
    uint32_t GetStepCount() const { return m_steps; }

    // The lines of the picture one resampling step takes.
    static constexpr uint32_t kLinesPerStep = 24;

private:
    enum class Stage { kStart, kRead, kFlatten, kBegin, kScale, kEncode, kWrite, kDone };
    void Keep();

    const CFrameInterface* m_source;
    uint32_t m_width;
    uint32_t m_height;
    Stage m_stage = Stage::kStart;
    uint32_t m_steps = 0;
    std::unique_ptr<CFrame> m_flat;
    std::unique_ptr<CFrame> m_copy;
    std::unique_ptr<SteppedScaledBlit> m_scale;
    std::unique_ptr<CFileBuf> m_encoded;
    std::unique_ptr<CacheFileWrite> m_write;
};
