// The menu's drawing surface: a frame that records where it was drawn and copies only those runs out.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/DirtyRectGrid.h"

class CDirtyRectFrame : public CFrame {
    OM_DECLARE_CLASS(CDirtyRectFrame)
public:
    CDirtyRectFrame();
    ~CDirtyRectFrame() override { DestroyProperties(); }

    void ClearRect(const Rect& rect) override;
    // Puts the background back where anything was drawn since the last call.
    void Clear() override;
    void Fill(CColour& colour) override;
    void FillRect(const Rect& rect, CColour& colour) override;
    using CFrame::FillRect;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour) override;
    void SetPixel(int32_t x, int32_t y, CColour& colour) override;
    void ApplyTableToRect(const Rect& rect, const uint8_t* table) override;
    using CFrame::ApplyTableToRect;
    void BlitConverted(const CFrameInterface* source, const Rect& sourceRect, const Rect& destRect,
                       ConverterRegistry* registry) override;

    void Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    void SetBufferCount(uint32_t n);
    void SetBackground(const CFrameInterface* background);
    void SetBackgroundColour(const CColour& colour) { m_backgroundColour = colour; }
    void MarkAllDirty();
    void BlitDirtyTo(CFrameInterface& target, int32_t x, int32_t y, ConverterRegistry* registry);
    // The runs BlitDirtyTo would copy, moved by (x, y); the list is shared and refilled by every call.
    const std::vector<Rect>& CollectDirtyRects(const CFrameInterface& target, int32_t x, int32_t y);

    const DirtyRectGrid& GetMarks() const { return m_marks[m_currentBuffer]; }

private:
    void Mark(const Rect& rect);
    void ResizeGrids();
    template <typename Visit>
    void ForEachCopyRun(const CFrameInterface& target, Visit visit);

    CColour m_backgroundColour{0, 0, 0, 255};
    const CFrameInterface* m_background = nullptr;
    uint32_t m_currentBuffer = 0;
    uint32_t m_bufferCount = 0;
    std::vector<DirtyRectGrid> m_marks;
    std::vector<DirtyRectGrid> m_lastCopy;
    DirtyRectGrid m_restore;
    DirtyRectGrid m_scratch;
};
