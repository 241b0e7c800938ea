// The dirty-rectangle frame: marking drawing calls, restoring the background, copying changed runs.
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"

#include <algorithm>
#include <cmath>

#include "storefront/blit/NormalRegistry.h"

OM_IMPLEMENT_CLASS(CDirtyRectFrame, CFrame, 0.0f, nullptr)

CDirtyRectFrame::CDirtyRectFrame()
{
    InitPropertyDefaults();
    // Each buffer has its own marks and last-copy grid, while the restore and scratch grids are
    // single.
    SetBufferCount(3);
}

void CDirtyRectFrame::ResizeGrids()
{
    // Every grid is sized to the frame's pixel size. This runs after any change of size or of
    // buffer count.
    int32_t w = static_cast<int32_t>(GetWidth()), h = static_cast<int32_t>(GetHeight());
    for (uint32_t i = 0; i < m_bufferCount; ++i) {
        m_marks[i].SetSize(w, h);
        m_lastCopy[i].SetSize(w, h);
    }
    m_restore.SetSize(w, h);
    m_scratch.SetSize(w, h);
}

void CDirtyRectFrame::SetBufferCount(uint32_t n)
{
    // Zero becomes one, so that m_marks[m_currentBuffer] always exists. Fresh grids drop every
    // earlier mark and the buffer index returns to 0.
    m_bufferCount = n == 0 ? 1 : n;
    m_currentBuffer = 0;
    m_marks.assign(m_bufferCount, DirtyRectGrid{});
    m_lastCopy.assign(m_bufferCount, DirtyRectGrid{});
    ResizeGrids();
}

void CDirtyRectFrame::Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    CFrame::Create(width, height, bitsPerPixel);
    ResizeGrids();
    // New pixels have never been copied out, so everything is marked.
    MarkAllDirty();
}

void CDirtyRectFrame::SetBackground(const CFrameInterface* background)
{
    m_background = background;
    MarkAllDirty();
}

void CDirtyRectFrame::MarkAllDirty()
{
    // Every buffer's marks are set, and so is the restore grid.
    for (DirtyRectGrid& g : m_marks)
        g.MarkAll();
    m_restore.MarkAll();
}

void CDirtyRectFrame::Mark(const Rect& rect)
{
    // The copy grid feeds BlitDirtyTo and the restore grid feeds Clear, so every drawing call must
    // mark both.
    m_marks[m_currentBuffer].MarkRect(rect);
    m_restore.MarkRect(rect);
}

void CDirtyRectFrame::ClearRect(const Rect& rect)
{
    Mark(rect);
    CFrame::ClearRect(rect);
}

void CDirtyRectFrame::Fill(CColour& colour)
{
    m_marks[m_currentBuffer].MarkAll();
    m_restore.MarkAll();
    CFrame::Fill(colour);
}

void CDirtyRectFrame::FillRect(const Rect& rect, CColour& colour)
{
    Mark(rect);
    CFrame::FillRect(rect, colour);
}

void CDirtyRectFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    // End points are inclusive, hence the +1 on the right and bottom. For example, (5,9) to (2,3)
    // marks {2,3,6,10}.
    Mark(Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
    CFrame::DrawLine(x1, y1, x2, y2, colour);
}

void CDirtyRectFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour)
{
    // A line that is not finite draws nothing, so it marks nothing; others mark the pixels either side
    // of the end points, to the nearest whole pixel (ties to even), held inside 32 bits.
    if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)) {
        auto n = [](float v) {
            return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1.0e9f, 1.0e9f)));
        };
        // Example: x from 2.4 to 7.6 gives n(2.4)-1 = 1 on the left and n(8.6)+1 = 10 on the
        // right, so columns 1 to 9 are marked.
        Mark(Rect{n(std::min(x1, x2)) - 1, n(std::min(y1, y2)) - 1, n(std::max(x1, x2) + 1) + 1,
                  n(std::max(y1, y2) + 1) + 1});
    }
    CFrame::DrawAntiAliasedLine(x1, y1, x2, y2, colour);
}

void CDirtyRectFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    Mark(Rect{x, y, x + 1, y + 1});
    CFrame::SetPixel(x, y, colour);
}

void CDirtyRectFrame::ApplyTableToRect(const Rect& rect, const uint8_t* table)
{
    Mark(rect);
    CFrame::ApplyTableToRect(rect, table);
}

void CDirtyRectFrame::BlitConverted(const CFrameInterface* source, const Rect& sourceRect, const Rect& destRect,
                                    ConverterRegistry* registry)
{
    CFrame::BlitConverted(source, sourceRect, destRect, registry);
    // The requested destination is marked, not any smaller area the blit may have clipped to.
    Mark(destRect);
}

void CDirtyRectFrame::Clear()
{
    Rect bounds;
    GetRect(bounds);
    // Each run drawn since the last clear is refilled from the background frame if there is one,
    // else with the background colour unless it is fully transparent, else cleared.
    m_restore.ForEachRun([&](const Rect& run) {
        if (m_background != nullptr) {
            // Clipped to both frames: a smaller background must not be read past its edges.
            Rect from = run, to = run;
            Rect backBounds;
            m_background->GetRect(backBounds);
            // A run that lies outside either frame restores nothing.
            if (!ClipBlitRects(bounds, from, to) || !ClipBlitRects(backBounds, to, from))
                return;
            // Background bounds include its position, so the source is moved into its own pixel
            // coordinates. A background at (10,20) supplies run point (15,25) from its pixel
            // (5,5).
            from.Offset(-m_background->GetX(), -m_background->GetY());
            // The base class draws directly here, bypassing this class's marking overrides, so
            // restoring does not mark the runs again.
            CFrame::BlitConverted(m_background, from, to, &NormalRegistry::Instance());
        } else if (m_backgroundColour.Alpha() != 0) {
            CFrame::FillRect(run, m_backgroundColour);
        } else {
            CFrame::ClearRect(run);
        }
    });
    // The restore grid is emptied, so the next Clear only touches what is drawn after this one.
    m_restore.ClearAll();
}

template <typename Visit>
void CDirtyRectFrame::ForEachCopyRun(const CFrameInterface& target, Visit visit)
{
    m_scratch.CopyFrom(m_marks[m_currentBuffer]);
    // The areas copied last time are joined in as well, so a spot that was drawn then and has
    // since been restored reaches the target again.
    m_scratch.UniteWith(m_lastCopy[m_currentBuffer]);
    int32_t right = std::min(static_cast<int32_t>(target.GetWidth()), static_cast<int32_t>(GetWidth()));
    int32_t bottom = std::min(static_cast<int32_t>(target.GetHeight()), static_cast<int32_t>(GetHeight()));
    // Only the right and bottom edges are clamped, to the smaller of the two sizes. Runs left
    // empty are skipped.
    m_scratch.ForEachRun([&](Rect run) {
        run.x2 = std::min(run.x2, right);
        run.y2 = std::min(run.y2, bottom);
        if (!run.IsEmpty())
            visit(run);
    });
}

void CDirtyRectFrame::BlitDirtyTo(CFrameInterface& target, int32_t x, int32_t y, ConverterRegistry* registry)
{
    ForEachCopyRun(target, [&](const Rect& run) {
        Rect from = run, to = run;
        to.Offset(x, y);
        (void)target.Blit(this, from, to, registry);
    });
    // Current marks become the last-copy set and are then cleared, so the next copy covers both
    // new drawing and these runs.
    m_lastCopy[m_currentBuffer].CopyFrom(m_marks[m_currentBuffer]);
    m_marks[m_currentBuffer].ClearAll();
}

const std::vector<Rect>& CDirtyRectFrame::CollectDirtyRects(const CFrameInterface& target, int32_t x, int32_t y)
{
    static std::vector<Rect> list;
    list.clear();
    // Unlike BlitDirtyTo, no grid is changed, so collecting does not advance the copy cycle.
    ForEachCopyRun(target, [&](const Rect& run) {
        Rect moved = run;
        moved.Offset(x, y);
        list.push_back(moved);
    });
    return list;
}
