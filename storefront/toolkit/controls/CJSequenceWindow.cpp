// The sequence window: looping position, drawing of the current frame, tooltip.
#include "storefront/toolkit/controls/CJSequenceWindow.h"

#include <algorithm>
#include <cmath>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/ToolkitGraphics.h"

namespace {

// Halves round to even, so a position that wraps from half a frame short of the end lands on -0.5,
// which still rounds to frame 0 (rounding halves away from zero would give -1: no frame).
long Rounded(float position) { return static_cast<long>(std::nearbyint(position)); }

}  // namespace

CJSequenceWindow::CJSequenceWindow(CJWindow* themeSource, CSequence* sequence, const char* text)
    : CJWindow(themeSource, text)
{
    SetSequence(sequence);
}

void CJSequenceWindow::SetSequence(CSequence* sequence)
{
    SetEnabled(false);
    m_sequence = sequence;
    m_position = 0.0f;
    ToolkitGraphics& graphics = GetToolkitGraphics();
    m_speed = graphics.SequenceFramesPerSecond(sequence);
    const Rect bounds = graphics.SequenceBounds(sequence);
    // Frames drawn from (0, 0) reach the bounds' right and bottom; frames all left of or above
    // the origin need no room.
    SetSize(std::max(bounds.x2, 0), std::max(bounds.y2, 0));
}

int32_t CJSequenceWindow::GetFrameIndex() const
{
    const uint32_t count = GetToolkitGraphics().SequenceFrameCount(m_sequence);
    if (count == 0)
        return -1;
    const long index = Rounded(m_position);
    return index >= 0 && static_cast<uint32_t>(index) < count ? static_cast<int32_t>(index) : -1;
}

void CJSequenceWindow::Update(float elapsed)
{
    CJWindow::Update(elapsed);
    const uint32_t count = GetToolkitGraphics().SequenceFrameCount(m_sequence);
    // An empty sequence shows nothing; subtracting its zero frames would never end.
    if (count == 0) {
        m_position = 0.0f;
        return;
    }
    m_position += elapsed * m_speed;
    if (!std::isfinite(m_position)) {
        m_position = 0.0f;
        return;
    }
    const float frames = static_cast<float>(count);
    // One step, not a loop: a long pause wraps at once.
    if (Rounded(m_position) >= static_cast<long>(count))
        m_position = std::fmod(m_position, frames);
    while (Rounded(m_position) >= static_cast<long>(count))
        m_position -= frames;
}

void CJSequenceWindow::Draw(CFrameInterface& target)
{
    const int32_t index = GetFrameIndex();
    if (index < 0)
        return;
    ToolkitGraphics& graphics = GetToolkitGraphics();
    if (CFrameInterface* frame = graphics.SequenceFrame(m_sequence, static_cast<uint32_t>(index)))
        target.DrawFrame(frame, 0, 0, graphics.SequenceRegistry(m_sequence));
}

bool CJSequenceWindow::OnHover(const JPoint& point)
{
    if (m_tooltipText.IsEmpty())
        return CJWindow::OnHover(point);
    ShowTooltip(1, m_tooltipText, -1, -1);
    return true;
}
