// A window that plays a frame sequence in a loop at the sequence's own speed, with an optional
// tooltip.
#pragma once

#include "storefront/toolkit/window/CJWindow.h"

class CJSequenceWindow : public CJWindow {
public:
    CJSequenceWindow(CJWindow* themeSource, CSequence* sequence, const char* text);

    // Disables the window (it never takes input or the focus), restarts and sizes it to the
    // sequence's bounds.
    void SetSequence(CSequence* sequence);
    void SetTooltipText(const CRefString& text) { m_tooltipText = text; }
    float GetPosition() const { return m_position; }
    // The frame the window shows now; -1 without a frame.
    int32_t GetFrameIndex() const;

    void Update(float elapsed) override;
    void Draw(CFrameInterface& target) override;
    bool OnHover(const JPoint& point) override;

private:
    CSequence* m_sequence = nullptr;
    float m_position = 0.0f;
    float m_speed = 0.0f;
    CRefString m_tooltipText;
};
